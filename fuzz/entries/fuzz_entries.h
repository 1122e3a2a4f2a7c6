#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The readers of outside input, each behind one entry that takes arbitrary bytes. The fuzz targets
// call them under libFuzzer; the replay test calls them on the kept inputs. An entry returns
// normally for every input: a reader's failure is an outcome, a crash or a hang is a fault.
namespace FuzzEntries {

using Run = void (*)(const std::uint8_t *data, std::size_t size);

struct Entry
{
    std::string_view name;
    Run run;
};

std::span<const Entry> all();
// The entry of that name, or null.
const Entry *find(std::string_view name);

// Drops Qt's log output so that the readers' log lines cost nothing and say nothing.
void quietLogs();

// One entry per reader, by family.
void recordsCatalogue(const std::uint8_t *data, std::size_t size);
void recordsTransactions(const std::uint8_t *data, std::size_t size);
void recordsClients(const std::uint8_t *data, std::size_t size);
void recordsUsers(const std::uint8_t *data, std::size_t size);
void recordsReports(const std::uint8_t *data, std::size_t size);
void recordsConfigs(const std::uint8_t *data, std::size_t size);
void recordsCurrency(const std::uint8_t *data, std::size_t size);
void frameReply(const std::uint8_t *data, std::size_t size);
void timeText(const std::uint8_t *data, std::size_t size);
void numberText(const std::uint8_t *data, std::size_t size);
void xlsxWorkbook(const std::uint8_t *data, std::size_t size);
void xlsxArchive(const std::uint8_t *data, std::size_t size);
void backendRequest(const std::uint8_t *data, std::size_t size);

} // namespace FuzzEntries
