// The sheet and the click come from the program's resources (figurine.rc), where the
// sound is also what PlaySound plays: the data is in the executable once. Defining these
// here keeps the linker from taking the byte arrays of the assets library.
#include <windows.h>

#include "EmbeddedAssets.h"

namespace {

std::span<const unsigned char> Resource(const wchar_t* name, const wchar_t* type) {
    const HMODULE module = GetModuleHandleW(nullptr);
    const HRSRC found = FindResourceW(module, name, type);
    const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    if (!loaded) return {};
    return {static_cast<const unsigned char*>(LockResource(loaded)), std::size_t(SizeofResource(module, found))};
}

}  // namespace

namespace assets {
std::span<const unsigned char> SpriteSheet() { return Resource(L"SHEET", RT_RCDATA); }
std::span<const unsigned char> ClickSound() { return Resource(L"SND1", L"WAVE"); }
}  // namespace assets
