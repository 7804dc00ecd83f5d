// The texts of a .dbf in the layer's UTF-8.
//
// A table states its code page in its .cpg file or in the language driver
// byte of its header (shapelib hands either over as DBFGetCodePage's text:
// "UTF-8", "1252", "LDID/87"...). Texts in another code page are converted;
// a table that states none is taken as UTF-8 when its bytes are valid UTF-8
// and as ISO-8859-1 otherwise, which is what GDAL writes by default.
// Invariant: Decode never yields invalid UTF-8, and ASCII passes unchanged
// without a conversion.
#pragma once

#include "platform/base/CString.h"

#include <cstddef>
#include <string>

class CDbfTextCodec {
public:
    // `codePage` as DBFGetCodePage gives it; null or empty when the table states none.
    explicit CDbfTextCodec(const char* codePage);
    ~CDbfTextCodec();
    CDbfTextCodec(const CDbfTextCodec&) = delete;
    CDbfTextCodec& operator=(const CDbfTextCodec&) = delete;

    CString Decode(const char* bytes, size_t length) const;
    // The iconv name of the stated code page, "" when none was stated or it
    // is UTF-8 or not known (then as a table without one).
    const std::string& GetCharset() const { return m_Charset; }

    // The iconv name of a stated code page ("" for UTF-8 or unknown).
    static std::string CharsetOf(const char* codePage);

private:
    std::string m_Charset;
    void* m_pConverter = nullptr;   // iconv_t, open while m_Charset names one
};
