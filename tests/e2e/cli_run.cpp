/*
 * Reads whole files, and runs quorlin-cli at QUORLIN_CLI_PATH to completion, keeping its exit
 * code, its stdout as text and as a JSON object, and its stderr.
 */
#include "cli_run.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>

namespace quorlin::e2e {

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

CliResult RunCli(const QStringList& arguments, int timeoutMs) {
  QProcess cli;
  cli.start(QUORLIN_CLI_PATH, arguments);
  CliResult result;
  // A time-out returns the defaults: exit code -1 and empty output.
  if (!cli.waitForFinished(timeoutMs)) return result;
  result.exitCode = cli.exitCode();
  const QByteArray out = cli.readAllStandardOutput();
  result.json = QJsonDocument::fromJson(out).object();
  result.out = QString::fromUtf8(out);
  result.err = QString::fromUtf8(cli.readAllStandardError());
  return result;
}

}  // namespace quorlin::e2e
