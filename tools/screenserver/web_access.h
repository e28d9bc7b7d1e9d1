// tools/screenserver/web_access.h — who may load the page and open its socket: the rules a
// request to the screen server is judged by before anything else is done with it.
//
// The page can open the door, so a request must come to one of the server's own names (a page of
// another site that got a name of its own pointed at this machine does not), from the server's
// own page or no page at all (another site's page in the same browser does not), and, when the
// server serves other machines, carry the run's token.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct WebAccess {
    std::vector<std::string> names;  // the host names and addresses the server answers to, lower case
    std::string token;               // "" when none is asked for (served to this machine only)
};

enum class WebRoute { Refused, Page, Socket };

struct WebVerdict {
    WebRoute route = WebRoute::Refused;
    int status = 400;    // the HTTP status to answer a refused request with
    std::string reason;  // why it was refused, for the log
};

// The request line's method and target, the values of its Host and of its Origin headers (each
// as often as it came: a request names one host, and a browser sends one Origin at most), and
// whether it asks for a WebSocket.
struct WebRequest {
    std::string_view method;
    std::string_view target;
    std::vector<std::string_view> hosts;
    std::vector<std::string_view> origins;
    bool upgrade = false;
};

WebVerdict JudgeRequest(const WebAccess& access, const WebRequest& request);

// A new token: 32 hexadecimal digits from the system's random source; "" when it gives none.
std::string NewWebToken();

// The names this machine answers to on the loopback ("localhost", "127.0.0.1", "[::1]") and, when
// `network`, its host name and the addresses of its interfaces.
std::vector<std::string> WebHostNames(bool network);
