#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

// The body of a cash sale of the demo products: lines of (product number within its shop,
// quantity); the shop's first product id is firstId.
std::string saleBody(const std::vector<std::pair<int, int>> &lines, int firstId = 1);

// Runs the load mode: pos_backend_bench --load [--server PROGRAM] [--seconds N]
int runLoadBench(const QStringList &args, const QString &defaultProgram);
