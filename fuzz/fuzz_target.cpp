// A libFuzzer program around one reader's entry; which one is fixed at build time.
#include "fuzz/entries/fuzz_entries.h"

#include <cstdio>
#include <cstdlib>

namespace {
const FuzzEntries::Entry *entry = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    entry = FuzzEntries::find(POS_FUZZ_ENTRY);
    if (!entry) {
        std::fprintf(stderr, "no fuzz entry named %s\n", POS_FUZZ_ENTRY);
        std::abort();
    }
    FuzzEntries::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    entry->run(data, size);
    return 0;
}
