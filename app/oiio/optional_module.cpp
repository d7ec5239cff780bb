#include "oiio/optional_module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "quorvagpu/judgement.h"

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

// How long a trial load may take before it counts as hung.
constexpr auto kTrialLoadLimit = std::chrono::seconds(30);
// What the trial leaves spare: threads that start while the libraries load take their stacks and memory
// arenas (64 MB each) in an order that differs from one load to the next.
constexpr rlim_t kTrialLoadMargin = rlim_t{128} << 20;

// Whether the module loads within this process's address-space limit: empty when it does, else the reason.
// OpenImageIO's libraries start threads and fill tables while they load; when the limit cuts that short they
// abort, crash or hang, and nothing can be caught. So under a limit the load is first tried in a child
// process, which has the same mappings and a limit lower by a margin, and tells the loader's reason when it
// fails. Without a limit nothing is tried.
std::string trial_load_failure(const char* file) {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return "";
  const auto available = available_memory();
  std::string short_of_memory =
      "too little memory for its libraries to start: " +
      (available ? byte_text(*available) + " is available" : std::string("the address space is limited"));
  int reason[2];
  if (limit.rlim_cur <= kTrialLoadMargin || pipe(reason) != 0) return short_of_memory;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(reason[0]);
    limit.rlim_cur -= kTrialLoadMargin;
    // The libraries' own complaints would reach the user's terminal.
    const int null = open("/dev/null", O_WRONLY);
    if (setrlimit(RLIMIT_AS, &limit) != 0 || null < 0 || dup2(null, STDERR_FILENO) < 0) _exit(2);
    if (load(file) != nullptr) _exit(0);
    const char* message = dlerror();
    if (message != nullptr && write(reason[1], message, std::strlen(message)) < 0) _exit(2);
    _exit(1);
  }
  close(reason[1]);
  if (child < 0) {
    close(reason[0]);
    return short_of_memory;
  }
  const auto deadline = std::chrono::steady_clock::now() + kTrialLoadLimit;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);  // hung: its status becomes that of the kill
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::string message(512, '\0');
  const ssize_t got = read(reason[0], message.data(), message.size());
  close(reason[0]);
  message.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  // The loader's own reason, unless it is that memory ran short.
  const bool mapping_failed = message.find("cannot map") != std::string::npos ||
                              message.find("failed to map") != std::string::npos ||
                              message.find("Cannot allocate memory") != std::string::npos;
  return WIFEXITED(status) && WEXITSTATUS(status) == 1 && !message.empty() && !mapping_failed
             ? message
             : short_of_memory;
}

}  // namespace

void* module_entry(const char* file, const char* symbol, std::string& why) {
  // A batch reads the next pair's images while the current one is written up: loads may come from two
  // threads.
  static std::mutex guard;
  static std::map<std::string, void*> loaded;
  const std::lock_guard<std::mutex> lock(guard);
  void*& module = loaded[file];
  if (module == nullptr) {
    why = trial_load_failure(file);
    if (!why.empty()) return nullptr;
    module = load(file);
  }
  void* entry = module != nullptr ? dlsym(module, symbol) : nullptr;
  if (entry == nullptr) {
    const char* message = dlerror();
    why = message ? message : "no entry point";
  }
  return entry;
}

}  // namespace quorva
