/*
 * Holds the one module pointer; LoadString reads through it and gives an empty string while none
 * is set.
 */
#include "framework/Resources.h"

namespace framework {

namespace {
const ResourceModule* g_module = nullptr;
} // namespace

void SetResourceModule(const ResourceModule* module) {
    g_module = module;
}

const ResourceModule* GetResourceModule() {
    return g_module;
}

QString LoadString(int id) {
    return g_module ? g_module->LoadString(id) : QString();
}

} // namespace framework
