#include "optional_module.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace quorva {

void* module_entry(const char* file, const char* symbol, std::string& why) {
  // A batch reads the next pair's images while the current one is written up: loads may come from two
  // threads.
  static std::mutex guard;
  static std::map<std::string, void*> loaded;
  const std::lock_guard<std::mutex> lock(guard);
  void*& module = loaded[file];
  if (module == nullptr) module = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  void* entry = module != nullptr ? dlsym(module, symbol) : nullptr;
  if (entry == nullptr) {
    const char* message = dlerror();
    why = std::string(file) + " cannot be loaded (" + (message ? message : "no entry point") + ")";
  }
  return entry;
}

}  // namespace quorva
