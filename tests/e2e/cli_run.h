#pragma once
// Running quorlin-cli from the end-to-end tests.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace quorlin::e2e {

// A file's bytes, empty when it cannot be read.
QByteArray ReadAll(const QString& path);

// quorlin-cli's exit code (-1: it did not end in time), its stdout read as a
// JSON object, and its stderr.
struct CliResult {
  int exitCode = -1;
  QJsonObject json;
  QString out;
  QString err;
};
CliResult RunCli(const QStringList& arguments, int timeoutMs = 20000);

}  // namespace quorlin::e2e
