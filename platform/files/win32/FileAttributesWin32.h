// The attribute word (files/FileAttributes.h) of the Windows attributes of a
// file, for the Windows back ends of the attribute calls and of the folder
// handle.
#pragma once

#include <windows.h>

#include <cstdint>

// The word of a file or folder whose attributes and reparse tag these are:
// read-only, hidden, system, directory and archive as Windows keeps them,
// faSymLink alone for a link.
uint32_t AttributeWordOf(DWORD Attributes, DWORD ReparseTag);
