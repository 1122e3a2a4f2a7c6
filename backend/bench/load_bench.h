#pragma once

#include <QString>
#include <QStringList>

// Runs the load mode: pos_backend_bench --load [--server PROGRAM] [--seconds N]
int runLoadBench(const QStringList &args, const QString &defaultProgram);
