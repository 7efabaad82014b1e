#pragma once
// The error of a suite meta file (one of the .adm files) that is corrupt, missing or of a newer
// version: an EErrort whose text is the message, with the file's name held beside it. The price
// adjuster names it Adjuster::ECorruptOrMissingMetaFileError.
#include "Util/Errors.h"

class ECorruptOrMissingMetaFileError : public EErrort {
public:
    ECorruptOrMissingMetaFileError(const CString& fileName, const CString& message)
        : EErrort(message), FileName(fileName) {}
    CString FileName;
};
