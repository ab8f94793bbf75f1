// The qx SQLite3 library in one include: the connection TSQLite3Database,
// the prepared statement TSQLite3Stmt, the attached schemas, the column
// information, the dataset base, the importer, the engine, the date/time
// texts and the engine's codes by name. Each class has a header of its own,
// named for it; the query dataset (qx_SQLite3Query.h), the blob reader and
// the SQL functions have theirs too and are included where they are used.
#pragma once

#include "qx_SQLite3Codes.h"
#include "qx_SQLite3ColumnInfo.h"
#include "qx_SQLite3Const.h"
#include "qx_SQLite3DataSet.h"
#include "qx_SQLite3Database.h"
#include "qx_SQLite3DateTime.h"
#include "qx_SQLite3Engine.h"
#include "qx_SQLite3Handles.h"
#include "qx_SQLite3Importer.h"
#include "qx_SQLite3SchemaDef.h"
#include "qx_SQLite3SchemaDefs.h"
#include "qx_SQLite3Stmt.h"
#include "qx_SQLite3Utils.h"
