// settings-flusher PATH: flushes the settings store at PATH for ever, each time with one more
// value changed, and writes "N\n" to standard output after flush N has returned. The kill test
// SIGKILLs it at random instants and checks what the file kept.
//
// Flush i sets "count" = i and "slot<i % kSlots>" = i. A fresh process carries on from the
// count it reads back, so what flush N leaves on disk is a function of N alone
// (reliability::flusherState).

#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/core/log.h"
#include "engine/core/settings_store.h"
#include "flusher_state.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: settings-flusher PATH\n");
        return 2;
    }
    core::SettingsStore store{std::string(argv[1])};
    if (core::warningCount() != 0) return 3;  // the parent checks this too; fail loudly
    for (int n = store.getInt("count") + 1;; ++n) {
        store.setInt("count", n);
        store.setInt(reliability::slotKey(n % reliability::kSlots), n);
        if (!store.flush()) return 4;
        const std::string line = std::to_string(n) + "\n";
        // Unbuffered: the report must leave before the next flush starts.
        if (::write(STDOUT_FILENO, line.data(), line.size()) != ssize_t(line.size())) return 5;
    }
}
