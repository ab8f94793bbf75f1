/*
 * Maps a field type to its name by using the enum value as the index into a table. The table must
 * therefore keep the order of TFieldType: ftLargeint has the value 25, and names[25] is its name.
 */
#include "db/FieldTypes.h"

UnicodeString FieldTypeName(TFieldType type) {
  static const char16_t* const names[] = {
      u"ftUnknown", u"ftString", u"ftSmallint", u"ftInteger", u"ftWord", u"ftBoolean",
      u"ftFloat", u"ftCurrency", u"ftBCD", u"ftDate", u"ftTime", u"ftDateTime", u"ftBytes",
      u"ftVarBytes", u"ftAutoInc", u"ftBlob", u"ftMemo", u"ftGraphic", u"ftFmtMemo",
      u"ftParadoxOle", u"ftDBaseOle", u"ftTypedBinary", u"ftCursor", u"ftFixedChar",
      u"ftWideString", u"ftLargeint", u"ftADT", u"ftArray", u"ftReference", u"ftDataSet",
      u"ftOraBlob", u"ftOraClob", u"ftVariant", u"ftInterface", u"ftIDispatch", u"ftGuid",
      u"ftTimeStamp", u"ftFMTBcd", u"ftFixedWideChar", u"ftWideMemo", u"ftOraTimeStamp",
      u"ftOraInterval", u"ftLongWord", u"ftShortint", u"ftByte", u"ftExtended", u"ftConnection",
      u"ftParams", u"ftStream", u"ftTimeStampOffset", u"ftObject", u"ftSingle",
  };
  const int n = static_cast<int>(sizeof names / sizeof names[0]);
  // A value below zero or past ftSingle reads as ftUnknown instead of running off the array.
  return (type >= 0 && type < n) ? names[type] : u"ftUnknown";
}
