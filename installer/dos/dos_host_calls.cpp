// The counts live in a map by DOS path, one count for each kind of call.
#include "dos/dos_host_calls.h"

#include <array>
#include <csignal>
#include <map>
#include <string>

namespace {

struct HostCallTrap {
    std::string dos_path;
    DosHostCall call;
    int nth;
    int sig;
    std::map<std::string, std::array<int, 2>> counts;  // by DOS path
    bool on;
};
HostCallTrap trap;

}  // namespace

void dos_trap_host_call(const char* dos_path, DosHostCall call, int nth, int sig)
{
    trap = HostCallTrap{dos_path, call, nth, sig, {}, true};
}

int dos_host_calls(const char* dos_path, DosHostCall call)
{
    auto found = trap.counts.find(dos_path);
    return found == trap.counts.end() ? 0 : found->second[call];
}

void dos_host_call(const char* dos_path, DosHostCall call)
{
    if (!trap.on) return;
    int n = ++trap.counts[dos_path][call];
    if (n == trap.nth && call == trap.call && trap.sig != 0 && trap.dos_path == dos_path) raise(trap.sig);
}
