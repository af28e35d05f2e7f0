#include "platform/xdg/Process.h"

#include <clocale>
#include <langinfo.h>
#include <locale.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace xdg {

char DecimalSeparator() {
    locale_t user = newlocale(LC_NUMERIC_MASK, "", locale_t(0));
    if (!user) return '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, user);
    const char separator = (radix && radix[0] && !radix[1]) ? radix[0] : '.';
    freelocale(user);
    return separator;
}

void TrimHeap() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace xdg
