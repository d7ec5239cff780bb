#include "optional_module.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace quorva {
namespace {

// The folder of the program or library this code is linked into: the modules are installed beside it.
std::string own_folder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&module_entry), &info) == 0 || info.dli_fname == nullptr) return ".";
  const std::string file = info.dli_fname;
  const std::size_t slash = file.rfind('/');
  return slash == std::string::npos ? "." : file.substr(0, slash);
}

// Always by full path: under the address sanitizer, dlopen does not search the run path.
void* load(const char* file) {
  void* module = dlopen((own_folder() + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr)
    module = dlopen((std::string(QUORVA_MODULE_DIR) + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
  return module;
}

}  // namespace

void* module_entry(const char* file, const char* symbol, std::string& why) {
  // A batch reads the next pair's images while the current one is written up: loads may come from two
  // threads.
  static std::mutex guard;
  static std::map<std::string, void*> loaded;
  const std::lock_guard<std::mutex> lock(guard);
  void*& module = loaded[file];
  if (module == nullptr) module = load(file);
  void* entry = module != nullptr ? dlsym(module, symbol) : nullptr;
  if (entry == nullptr) {
    const char* message = dlerror();
    why = message ? message : "no entry point";
  }
  return entry;
}

}  // namespace quorva
