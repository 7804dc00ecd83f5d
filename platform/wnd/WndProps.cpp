// Properties are kept beside the window records, by handle; a handle is never reused,
// so the properties of destroyed windows are dropped whenever properties change.
#include "platform/wnd/WndProps.h"

#include "platform/base/Serial.h"
#include "platform/wnd/WndInternal.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Keeps window properties in a map from window handle to a map of case-folded names, and keeps a
// global atom table as a vector whose index plus 0xC000 is the atom. SetProp first drops the
// entries of windows that wnd::Find no longer knows; GetProp and RemoveProp only look entries up.
// Atoms are reference counted: an add raises the count of a matching name or fills the first entry
// whose count is zero, and a delete lowers it. Both tables are heap objects that are never freed,
// so they are still valid while static objects are being destroyed.
constexpr DWORD kErrorInvalidWindowHandle = 1400;
constexpr DWORD kErrorInvalidParameter = 87;

// Folds each byte with std::tolower, so "Foo" and "FOO" both give "foo"; a null string gives an
// empty key.
std::string Folded(LPCSTR s)
{
    std::string k = s ? s : "";
    for (char& c : k)
        c = (char)std::tolower((unsigned char)c);
    return k;
}

std::map<HWND, std::map<std::string, HANDLE>>& Props()
{
    static auto* props = new std::map<HWND, std::map<std::string, HANDLE>>;
    return *props;
}

void DropStale()
{
    // Runs only from SetProp, so a destroyed window's properties stay until the next SetProp.
    // GetProp does not return them, because it checks the window first.
    std::erase_if(Props(), [](const auto& entry) { return wnd::Find(entry.first) == nullptr; });
}

struct AtomEntry {
    std::string name; // as first added
    // Zero marks a free entry whose name is ignored by every lookup.
    int count = 0;
};

// String atoms run from 0xC000 up; an entry of a deleted atom is reused.
std::vector<AtomEntry>& Atoms()
{
    static auto* atoms = new std::vector<AtomEntry>;
    return *atoms;
}

constexpr ATOM kFirstAtom = 0xC000;

} // namespace

BOOL SetProp(HWND hWnd, LPCSTR lpString, HANDLE hData)
{
    if (!wnd::Find(hWnd)) {
        ::SetLastError(kErrorInvalidWindowHandle);
        return FALSE;
    }
    if (!lpString || !*lpString) {
        ::SetLastError(kErrorInvalidParameter);
        return FALSE;
    }
    DropStale();
    // operator[] creates the window's inner map on its first property; names that differ only in
    // case overwrite the same entry.
    Props()[hWnd][Folded(lpString)] = hData;
    return TRUE;
}

HANDLE GetProp(HWND hWnd, LPCSTR lpString)
{
    if (!wnd::Find(hWnd) || !lpString)
        return nullptr;
    auto it = Props().find(hWnd);
    if (it == Props().end())
        return nullptr;
    auto p = it->second.find(Folded(lpString));
    return p == it->second.end() ? nullptr : p->second;
}

HANDLE RemoveProp(HWND hWnd, LPCSTR lpString)
{
    // No window check here, so a property of a destroyed window that has not yet been pruned can
    // still be removed and returned.
    if (!lpString)
        return nullptr;
    auto it = Props().find(hWnd);
    if (it == Props().end())
        return nullptr;
    auto p = it->second.find(Folded(lpString));
    if (p == it->second.end())
        return nullptr;
    HANDLE value = p->second;
    it->second.erase(p);
    // An emptied inner map is dropped so the outer map keeps no empty entries.
    if (it->second.empty())
        Props().erase(it);
    return value;
}

ATOM GlobalAddAtom(LPCSTR lpString)
{
    if (!lpString || !*lpString || std::strlen(lpString) > 255) {
        ::SetLastError(kErrorInvalidParameter);
        return 0;
    }
    std::vector<AtomEntry>& atoms = Atoms();
    const std::string key = Folded(lpString);
    for (size_t i = 0; i < atoms.size(); ++i)
        if (atoms[i].count > 0 && Folded(atoms[i].name.c_str()) == key) {
            ++atoms[i].count;
            return (ATOM)(kFirstAtom + i);
        }
    auto freeEntry = std::find_if(atoms.begin(), atoms.end(), [](const AtomEntry& a) { return a.count == 0; });
    if (freeEntry == atoms.end()) {
        // 0x3FFF entries make the largest atom 0xFFFE; past that the add fails without setting an
        // error.
        if (atoms.size() >= 0x3FFF)
            return 0;
        freeEntry = atoms.insert(atoms.end(), AtomEntry{});
    }
    freeEntry->name = lpString;
    freeEntry->count = 1;
    // The atom is the slot index plus 0xC000, so a reused slot 2 gives 0xC002.
    return (ATOM)(kFirstAtom + (freeEntry - atoms.begin()));
}

ATOM GlobalFindAtom(LPCSTR lpString)
{
    // Stored names are never empty, so a null or empty string finds nothing and yields 0.
    const std::string key = Folded(lpString);
    const std::vector<AtomEntry>& atoms = Atoms();
    for (size_t i = 0; i < atoms.size(); ++i)
        if (atoms[i].count > 0 && Folded(atoms[i].name.c_str()) == key)
            return (ATOM)(kFirstAtom + i);
    return 0;
}

ATOM GlobalDeleteAtom(ATOM nAtom)
{
    std::vector<AtomEntry>& atoms = Atoms();
    // An atom below 0xC000, beyond the table, or already at count zero is returned unchanged to
    // signal failure.
    if (nAtom < kFirstAtom || (size_t)(nAtom - kFirstAtom) >= atoms.size() || atoms[nAtom - kFirstAtom].count == 0)
        return nAtom;
    --atoms[nAtom - kFirstAtom].count;
    return 0;
}

UINT GlobalGetAtomName(ATOM nAtom, LPSTR lpBuffer, int nSize)
{
    const std::vector<AtomEntry>& atoms = Atoms();
    if (!lpBuffer || nSize <= 0 || nAtom < kFirstAtom || (size_t)(nAtom - kFirstAtom) >= atoms.size() ||
        atoms[nAtom - kFirstAtom].count == 0)
        return 0;
    const std::string& name = atoms[nAtom - kFirstAtom].name;
    // Room is kept for the terminator: "Hello" with nSize 4 copies "Hel" and returns 3.
    const size_t n = std::min(name.size(), (size_t)nSize - 1);
    name.copy(lpBuffer, n);
    lpBuffer[n] = 0;
    return (UINT)n;
}
