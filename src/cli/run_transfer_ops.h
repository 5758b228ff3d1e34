#pragma once
// The download, firmware and read-back operations of quorlin-cli run.

#include <string>
#include <string_view>

#include "run_ops.h"

namespace quorlin::cli {

bool StartDownloadOp(RunSession& session, std::string_view value, std::string& error);
// With --standalone-wait-ms N: listens N ms longer for the programmers'
// standalone progress reports.
bool FinishDownloadOp(RunSession& session, std::string& error);
bool CheckDownloadOp(const RunSession& session, std::string_view value, std::string& error);

bool StartFirmwareOp(RunSession& session, std::string_view value, std::string& error);

bool StartReadOp(RunSession& session, std::string_view value, std::string& error);
bool StartReadBslOp(RunSession& session, std::string_view value, std::string& error);
// --image-out F: all of MainImage; --nonmain-out F: all of NonmainImage.
bool FinishReadOp(RunSession& session, std::string& error);

// read-addr=ADDR:LEN, LEN from 16 to 1024: the read-address dialog answered
// with ADDR and LEN.
bool StartReadAddressOp(RunSession& session, std::string_view value, std::string& error);
bool CheckReadAddressOp(const RunSession& session, std::string_view value, std::string& error);

}  // namespace quorlin::cli
