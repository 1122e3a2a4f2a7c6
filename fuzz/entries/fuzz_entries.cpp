/*
 * Registers the fuzz entries by name in a compile-time table, which callers can list through all()
 * or search with find(). A new entry has to be declared in the header and added here to be
 * reachable by name.
 */
#include "fuzz/entries/fuzz_entries.h"

#include <QtGlobal>

#include <array>

namespace FuzzEntries {

namespace {

constexpr std::array entries {
    Entry {"records_catalogue", recordsCatalogue},
    Entry {"records_transactions", recordsTransactions},
    Entry {"records_clients", recordsClients},
    Entry {"records_users", recordsUsers},
    Entry {"records_reports", recordsReports},
    Entry {"records_configs", recordsConfigs},
    Entry {"records_currency", recordsCurrency},
    Entry {"frame_reply", frameReply},
    Entry {"time_text", timeText},
    Entry {"number_text", numberText},
    Entry {"xlsx_workbook", xlsxWorkbook},
    Entry {"xlsx_archive", xlsxArchive},
    Entry {"backend_request", backendRequest},
};

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) { }

} // namespace

std::span<const Entry> all()
{
    // The span stays valid because the table has static storage.
    return entries;
}

const Entry *find(std::string_view name)
{
    for (const Entry &entry : entries) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

void quietLogs()
{
    // The handler applies to the whole process and stays installed.
    qInstallMessageHandler(dropMessage);
}

} // namespace FuzzEntries
