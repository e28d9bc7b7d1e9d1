// src/callhistory/callhistory_decodecache.h — the history page's thumbnail cache, as the store
// sees it.
#pragma once

// Moves every cached thumbnail one record down, after a record was put at index 0, so that each
// picture stays with its record.
void DCSyncIndex();
