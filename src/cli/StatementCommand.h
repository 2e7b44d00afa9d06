/*
 * Declares the statement command's option check and its run on one file.
 */
#pragma once
#include "cli/Commands.h"

namespace clb::cli {

void checkStatement(const Args& args);
Output statementList(const Args& args, const FileRun& run);

} // namespace clb::cli
