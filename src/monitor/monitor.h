// src/monitor/monitor.h — the monitor (camera) list.
#pragma once

int MonitorInit();  // loads the list; 1, or 0
