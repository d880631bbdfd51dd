#pragma once
// The resources that the framework reads, and the numbers it gives meaning to. A program hands
// its resources to the framework as one module (CWinApp takes it); the framework then loads
// strings, menus, accelerator tables, icons and toolbars by number, as the program names them,
// without knowing any of them.

#include <QKeyCombination>
#include <QSize>
#include <QString>
#include <vector>

namespace framework {

// The framework's own numbers: the commands it handles, its bars and its strings.
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_VIEW_TOOLBAR = 59392;
constexpr int ID_VIEW_STATUS_BAR = 59393;
constexpr int AFX_IDW_TOOLBAR = 59392;    // the toolbar shows and hides with ID_VIEW_TOOLBAR
constexpr int AFX_IDW_STATUS_BAR = 59393; // the status bar with ID_VIEW_STATUS_BAR
constexpr int AFX_IDS_APP_TITLE = 57344;
constexpr int AFX_IDS_IDLEMESSAGE = 57345;

// One entry of a menu: a command item, or a popup (command 0) holding its own items.
struct MenuItem {
    QString text; // with "&" before the mnemonic
    int command = 0;
    std::vector<MenuItem> items;
};

struct Accelerator {
    QKeyCombination keys;
    int command = 0;
};

// A toolbar: the strip whose n-th slice of buttonSize.width() pixels is the n-th button's
// image, and the buttons' commands from left to right.
struct ToolBarResource {
    int id = 0;
    QString bitmap; // resource path of the strip
    QSize buttonSize;
    std::vector<int> commands;
};

// A program's resources by number. Whatever a module does not hold comes back empty.
class ResourceModule {
public:
    virtual ~ResourceModule() = default;
    virtual QString LoadString(int id) const = 0;
    // A menu bar: its popups in order.
    virtual std::vector<MenuItem> LoadMenu(int id) const = 0;
    virtual std::vector<Accelerator> LoadAccelerators(int id) const = 0;
    // The resource path of an icon.
    virtual QString LoadIcon(int id) const = 0;
};

// The module that the framework reads from; nullptr until a program has set one. The module
// must outlive every use.
void SetResourceModule(const ResourceModule* module);
const ResourceModule* GetResourceModule();

// From the module that is set; empty when none is.
QString LoadString(int id);

} // namespace framework
