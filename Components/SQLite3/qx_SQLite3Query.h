// TSQLite3Query: the rows of one SELECT as a read-only, forward-only
// dataset; its parameters, command execution, master/detail link and
// provider operations. Its master link and its read-only streams over blob
// and memo values have headers of their own, included here.
#pragma once

#include <cstdint>
#include <memory>

#include "classes/Strings.h"
#include "db/DataSource.h"
#include "db/Fields.h"
#include "qx_SQLite3.h"
#include "qx_SQLite3QueryBlobStream.h"
#include "qx_SQLite3QueryDataLink.h"
#include "qx_SQLite3QueryMemoStream.h"
#include "stream/Stream.h"

class TSQLite3Query : public TCustomSQLite3DataSet {
 public:
  explicit TSQLite3Query(TComponent* AOwner = nullptr);
  ~TSQLite3Query() override;

  void SetDatabase(TSQLite3Database* Value) override;

  // The SQL lines. Changing them closes the query, unprepares its statement
  // and, with ParamCheck, parses the markers into Params (keeping the values
  // of entries whose names survive).
  TStrings& SQL() { return *FSQL; }
  // Takes over the lines when their text differs from the current one.
  void SetSQL(const TStrings& Value);
  TParams& Params() { return *FParams; }
  // Copies values into the existing entries of the same names.
  void SetParams(const TParams& Value) { FParams->AssignValues(Value); }
  bool ParamCheck() const { return FParamCheck; }
  void SetParamCheck(bool Value) { FParamCheck = Value; }
  // The entry of that name, ignoring case; raises when there is none.
  TParam& ParamByName(const UnicodeString& Value) { return FParams->ParamByName(Value); }

  // The master data source. Raises "Circular datalinks are not allowed"
  // when it leads back to this query.
  void SetDataSource(TDataSource* Value);
  TSQLite3QueryDataLink* DataLink() const { return FDataLink.get(); }
  // The statement's prepared state; writing True prepares without binding.
  bool Prepared() const { return FStatement->Prepared(); }
  void SetPrepared(bool Value) { FStatement->SetPrepared(Value); }

  // Runs the statement once as a command and answers the connection's
  // change count. The query must be closed.
  int32_t ExecSQL();
  // Runs the statement's text as a script through the connection, without
  // parameters. The query must be closed.
  void Execute();
  using TDataSet::Open;
  // Close, set the SQL lines to ASQL, Open.
  void Open(const UnicodeString& ASQL);

  // The declared type (after the alias hint) of the column of the field
  // numbered FieldNo; empty while closed or for a number out of range.
  UnicodeString FieldDeclType(int FieldNo) const;
  // The storage class of the current row's value of that column (the
  // SQLiteStorage codes: Integer, Float, Text, Blob, Null); Null while
  // closed or out of range.
  int FieldSQLiteType(int FieldNo) const;

  bool GetFieldData(TField* Field, void* Buffer, bool NativeFormat) override;
  using TDataSet::GetFieldData;
  // A read-only stream over the current row's value; Mode is not looked at.
  std::unique_ptr<TStream> CreateBlobStream(TField* Field, TBlobStreamMode Mode) override;
  // A memo's text straight from the row, as its stream would decode.
  bool GetBlobText(TField* Field, UnicodeString& Text) override;

  // --- the provider interface --------------------------------------------
  int32_t PSExecuteStatement(const UnicodeString& ASQL, const TParams* AParams);
  // Opens a new query over ASQL and hands it back through ResultSet.
  int32_t PSExecuteStatement(const UnicodeString& ASQL, const TParams* AParams,
                             std::unique_ptr<TDataSet>& ResultSet);
  UnicodeString PSGetCommandText() const { return FSQL->Text(); }
  UnicodeString PSGetKeyFields() const;
  UnicodeString PSGetQuoteChar() const { return u"\""; }
  UnicodeString PSGetTableName();
  void PSSetCommandText(const UnicodeString& CommandText);
  void PSEndTransaction(bool Commit);
  void PSExecute() { ExecSQL(); }
  TParams* PSGetParams() { return FParams.get(); }
  bool PSInTransaction() const;
  bool PSIsSQLBased() const { return true; }
  bool PSIsSQLSupported() const { return true; }
  void PSReset();
  void PSSetParams(const TParams& AParams);
  void PSStartTransaction();
  bool PSUpdateRecord(int UpdateKind, TDataSet* Delta) { return false; }

 protected:
  bool GetCanModify() override { return false; }
  TDataSource* GetDataSource() override { return FDataLink->DataSource(); }
  void InternalRefresh() override;
  TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) override;
  void InternalClose() override;
  void InternalInitFieldDefs() override;
  void InternalOpen() override;
  bool IsCursorOpen() const override { return FStatement->Prepared(); }
  bool IsSequenced() override { return false; }

 private:
  friend class TSQLite3QueryDataLink;
  void SQLChanged();
  // Binds FParams by position, after taking the master's values.
  void BindQueryParams();
  void SetParamsFromMaster();
  void RefreshFromMaster();
  int ColumnOf(const TField* Field) const;
  // The current row's text of a column as the engine holds it in UTF-16,
  // up to its first zero character (what Column_Str answers, uncopied).
  std::u16string_view ColumnText(int Index) const;

  // What the last open derived its field definitions from, and what it
  // derived. An open whose columns (as the engine describes them), BCD
  // mapping and definitions are the same again, without persistent fields,
  // keeps the definitions rather than deriving them anew: the derivation
  // depends on nothing else.
  struct TDerivedFieldDefs {
    struct TDef {
      UnicodeString name;
      TFieldType type;
      int size;
      int precision;
      TFieldAttributes attributes;
    };
    bool valid = false;
    bool bcdMapping = false;
    TSQLite3ColumnsInfo columns;  // as GetColumnsInfo gave them
    TSQLite3ColumnsInfo derived;  // after the alias hints
    std::vector<TDef> defs;
  };
  // True when the definitions are still those remembered.
  static bool SameDefs(const TFieldDefs& Defs, const std::vector<TDerivedFieldDefs::TDef>& Remembered);

  int32_t FRecordCount = 0;
  TDerivedFieldDefs FDerived;
  std::unique_ptr<TStrings> FSQL;
  std::unique_ptr<TParams> FParams;
  int32_t FColumnCount = 0;
  std::unique_ptr<TSQLite3QueryDataLink> FDataLink;
  std::unique_ptr<TSQLite3Stmt> FStatement;
  bool FParamCheck = true;
};
