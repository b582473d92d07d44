// A report library file as found on disk: opening lists it or refuses it (a damaged one lists
// what it can read and is never written); every listed report reads or is refused; a report
// stored in a sound library is listed behind all it held; a changed name is committed;
// consolidating a sound library keeps every entry that was not deleted, and the library it
// leaves opens again with those entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzFiles.h"
#include "reports/CRepList.h"
#include "reports/RPReport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vyn;
    const std::string path = fuzz::PutFile("VYN.MRW", data, size);
    CRepList list(path);
    list.Open(true);
    if (list.status != lsOpen) return 0;
    if (list.damaged) {
        // What could be read is listed; nothing is ever written over a damaged library.
        for (int i = 0; i < list.Count(); ++i) {
            RPReport report;
            (void)list.ReadReport(i, report);
        }
        RPReport added;
        if (list.Count() > 0 && list.SetStrings(0, "fuzz", "renamed") && list.Commit() == 1) std::abort();
        if (list.Append(added) == 0) std::abort();
        if (fuzz::ReadFile(path) != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
        return 0;
    }
    std::vector<std::string> listed, kept;
    for (int i = 0; i < list.Count(); ++i) {
        RPReport report;
        (void)list.ReadReport(i, report);
        listed.push_back(list.GetDescr(i).name);
        if (!list.GetDescr(i).deleted) kept.push_back(list.GetDescr(i).name);
    }
    // A report stored in a sound library stands behind all it held, which stay as they were, and
    // the library stays sound.
    {
        CRepList store(path);
        RPReport added;
        added.SetName("added");
        const int stored = store.Append(added);
        if (stored != 0 && stored != CRepList::kListFull) std::abort();
        if (stored == 0) {
            listed.push_back("added");
            kept.push_back("added");
        }
        CRepList after(path);
        after.Open(true);
        if (after.status != lsOpen || after.damaged || after.Count() != static_cast<int>(listed.size())) std::abort();
        for (int i = 0; i < after.Count(); ++i)
            if (after.GetDescr(i).name != listed[static_cast<std::size_t>(i)]) std::abort();
    }
    list.Open(true);
    if (list.Count() > 0 && list.SetStrings(0, "fuzz", "renamed") && list.Commit() == 1) {
        if (!list.GetDescr(0).deleted) kept[0] = "fuzz";
    }
    // What a sound library holds can always be compacted.
    if (list.Consolidate() != 0) std::abort();
    CRepList again(path);
    again.Open(true);
    if (again.status != lsOpen || again.Count() != static_cast<int>(kept.size())) std::abort();
    for (int i = 0; i < again.Count(); ++i)
        if (again.GetDescr(i).name != kept[static_cast<std::size_t>(i)]) std::abort();
    return 0;
}
