#include "base/classid.h"

#include <map>
#include <new>

namespace {

// Made by the first registrar, so that registration works from any static initialiser whatever
// the order of the files; freed when the last registrar goes, so nothing outlives the program.
std::map<long, CL_Creator>* registry = nullptr;
long registrars = 0;

} // namespace

CL_ClassRegistrar::CL_ClassRegistrar(long id, CL_Creator creator) {
    ++registrars;
    if (registry == nullptr)
        registry = new (std::nothrow) std::map<long, CL_Creator>;
    if (registry != nullptr && creator != nullptr)
        (*registry)[id] = creator;
}

CL_ClassRegistrar::~CL_ClassRegistrar() {
    if (--registrars == 0) {
        delete registry;
        registry = nullptr;
    }
}

CL_Creator CL_ClassRegistrar::Lookup(long id) {
    if (registry == nullptr)
        return nullptr;
    auto it = registry->find(id);
    return it != registry->end() ? it->second : nullptr;
}
