// media/mediainterface_timer.cpp — the media timers over the one-shot timer list.
#include <type_traits>

#include "mediainterface.h"
#include "timerList.h"

static_assert(std::is_same_v<ABS_TIMER_CALLBACK, TIMER_LIST_CALLBACK>);

int ABS_Timer_Init() {
    return init_timer(TIMER_LIST_MAX);
}

int ABS_Timer_Set(int ticks, int value, ABS_TIMER_CALLBACK cb) {
    return add_timer(ticks, cb, &value, sizeof(value));
}

int ABS_Timer_Kill(int id) {
    return del_timer(id);
}
