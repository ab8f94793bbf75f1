// The texts of the dataset framework's own checks. Raised as EDatabaseError;
// those raised on behalf of a component follow its name and a colon.
#pragma once

// Gives the dataset code one shared set of message texts, as inline constants that headers and
// sources can include without a second definition. Texts without a placeholder go to DatabaseError
// as they stand; those with placeholders go to DatabaseErrorFmt with one value for each.
inline constexpr const char16_t* SDataSetOpen = u"Cannot perform this operation on an open dataset";
inline constexpr const char16_t* SDataSetClosed = u"Cannot perform this operation on a closed dataset";
inline constexpr const char16_t* SDataSetEmpty = u"Cannot perform this operation on an empty dataset";
inline constexpr const char16_t* SDataSetReadOnly = u"Cannot modify a read-only dataset";
inline constexpr const char16_t* SDataSetUnidirectional = u"Operation not allowed on a unidirectional dataset";
inline constexpr const char16_t* SNotEditing = u"Dataset not in edit or insert mode";
inline constexpr const char16_t* SCircularDataLink = u"Circular datalinks are not allowed";
// "%s" placeholders are filled in order.
inline constexpr const char16_t* SDuplicateName = u"Duplicate name '%s' in %s";
inline constexpr const char16_t* SFieldNotFound = u"Field '%s' not found";
inline constexpr const char16_t* SFieldAccessError = u"Cannot access field '%s' as type %s";
// Also raised for a write to a field without a slot and for a write stream on a field that is not
// a blob.
inline constexpr const char16_t* SFieldReadOnly = u"Field '%s' cannot be modified";
inline constexpr const char16_t* SFieldRequired = u"Field '%s' must have a value";
inline constexpr const char16_t* SUnknownFieldType = u"Field '%s' is of an unknown type";
// Takes the field's name, then the type of the field object, then the type in its definition, as
// BindFields passes them.
inline constexpr const char16_t* SFieldTypeMismatch = u"Type mismatch for field '%s', expecting: %s actual: %s";
inline constexpr const char16_t* SDuplicateFieldName = u"Duplicate field name '%s'";
inline constexpr const char16_t* SNotEnoughSpace = u"Field '%s' holds more than its size allows";
inline constexpr const char16_t* SInvalidIntegerValue = u"'%s' is not a valid integer value";
inline constexpr const char16_t* SInvalidFloatValue = u"'%s' is not a valid floating point value";
inline constexpr const char16_t* SInvalidBoolValue = u"'%s' is not a valid boolean value";
inline constexpr const char16_t* SInvalidDateTimeValue = u"'%s' is not a valid date and time";
