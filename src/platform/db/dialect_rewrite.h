// Inside the dialect: the rewrite of one SQL statement (dialect_sql.cpp), called by Translate
// for the statements it does not take itself and for the statements of a block.
#pragma once

#include <string_view>
#include <vector>

#include "platform/db/dialect.h"

namespace kb::db::dialect {

// Rewrites the statement of tokens [begin, end) of `sql` for SQLite (a closing ";" allowed).
// `complete` is cleared when a table the statement names is not in `schema` (or there is no
// schema). Raises EDatabaseError naming what it does not take.
PlainSql RewriteStatement(const std::vector<Token>& tokens, size_t begin, size_t end,
                          std::string_view sql, SchemaInfo* schema, bool& complete);

// The error of the rewrite: `what` and the start of the statement.
[[noreturn]] void FailStatement(const std::string& what, std::string_view sql);

}  // namespace kb::db::dialect
