// tests/harness/self_closing.h — working a page that closes itself a while after it opens (the
// status bar's menus, after 5 s): a loaded station may take longer than that to draw it, and a
// test to shoot or tap it.
#pragma once
#include <functional>

// `use` works the page just opened and says whether it was shown all the while; when it was not,
// `reopen` opens the page again (false: it could not), for `tries` uses in all. Whether a use
// found the page shown.
inline bool UsedWhileShown(int tries, const std::function<bool()>& use, const std::function<bool()>& reopen) {
    for (int used = 1;; ++used) {
        if (use()) return true;
        if (used == tries || !reopen()) return false;
    }
}
