#include "res/ResourceModule.h"

#include "res/Accelerators.h"
#include "res/Images.h"
#include "res/MainMenu.h"
#include "res/StringTable.h"
#include "res/resource.h"

namespace res {

namespace {

class ProgramResources final : public framework::ResourceModule {
public:
    QString LoadString(int id) const override { return res::LoadString(id); }
    std::vector<framework::MenuItem> LoadMenu(int id) const override {
        return id == IDR_MAINFRAME ? MainMenu() : std::vector<framework::MenuItem>{};
    }
    std::vector<framework::Accelerator> LoadAccelerators(int id) const override {
        return id == IDR_MAINFRAME ? MainAccelerators() : std::vector<framework::Accelerator>{};
    }
    QString LoadIcon(int id) const override {
        return id == IDR_MAINFRAME ? QString::fromLatin1(kProgramIcon) : QString();
    }
};

} // namespace

const framework::ResourceModule& Module() {
    static const ProgramResources module;
    return module;
}

} // namespace res
