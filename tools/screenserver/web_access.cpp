// tools/screenserver/web_access.cpp
#include "web_access.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace {

// Decides whether a web request may reach the page or its socket, and builds the names and token
// that the decision rests on. JudgeRequest runs its checks in a fixed order, and the first that
// fails sets the status and the logged reason; routing by path comes last, so a refused caller
// does not learn which paths exist. WebHostNames yields names in the form HostName extracts them,
// lower case and with IPv6 in brackets, because the two are compared as plain strings. NewWebToken
// makes a token of hex digits, which a query can carry without escaping.
std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The name of a Host header's value ("name", "name:port", "[v6]:port"), lower case; nullopt when
// it is none of those.
std::optional<std::string> HostName(std::string_view host) {
    // "LocalHost:8080" gives "localhost" and "[::1]:80" gives "[::1]", brackets kept. A bare "::1"
    // splits at its first colon, and the rest fails the port check.
    std::string_view name = host, port;
    if (host.starts_with('[')) {
        const auto close = host.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        name = host.substr(0, close + 1);
        port = host.substr(close + 1);
        if (!port.empty() && !port.starts_with(':')) return std::nullopt;
    } else if (const auto colon = host.find(':'); colon != std::string_view::npos) {
        name = host.substr(0, colon);
        port = host.substr(colon);
    }
    if (!port.empty()) {
        // `port` still holds its colon here, so "localhost:" ends up empty and is refused. The
        // number itself is dropped, never compared.
        port.remove_prefix(1);
        if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), ::isdigit))
            return std::nullopt;
    }
    if (name.empty()) return std::nullopt;
    return Lower(name);
}

// The value of `key` in a query ("a=1&token=..."); nullopt when absent.
std::optional<std::string_view> QueryValue(std::string_view query, std::string_view key) {
    // The first pair with the key wins. Values come back raw, without percent-decoding, and a pair
    // without '=' is skipped.
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        if (const auto eq = pair.find('='); eq != std::string_view::npos && pair.substr(0, eq) == key)
            return pair.substr(eq + 1);
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return std::nullopt;
}

// Compares in a time that does not tell how much of the token a guess got right.
bool SameToken(std::string_view given, std::string_view token) {
    // A difference in length is recorded up front, since the loop runs over the token alone and
    // would miss extra characters: "abcd" against "abc" differs only here.
    unsigned differ = given.size() == token.size() ? 0 : 1;
    for (std::size_t i = 0; i < token.size(); ++i)
        differ |= static_cast<unsigned char>(token[i]) ^
                  static_cast<unsigned char>(i < given.size() ? given[i] : 0);
    return differ == 0;
}

WebVerdict Refuse(int status, std::string reason) {
    return {WebRoute::Refused, status, std::move(reason)};
}

}  // namespace

// The string_views in `r` need to stay valid only during the call, as the reason is copied into
// the verdict. Client text quoted in a reason is cut to 16 or 64 characters, which bounds the log
// line.
WebVerdict JudgeRequest(const WebAccess& access, const WebRequest& r) {
    if (r.method != "GET")
        return Refuse(405, "method " + std::string(r.method).substr(0, 16) + " is not served");
    if (!r.target.starts_with('/')) return Refuse(400, "the target is no path");
    const auto question = r.target.find('?');
    const std::string_view path = r.target.substr(0, question);
    const std::string_view query = question == std::string_view::npos ? "" : r.target.substr(question + 1);
    if (r.hosts.empty()) return Refuse(400, "no Host header");
    // Which of two a proxy or the browser went by is not known: the rules judge by one only.
    if (r.hosts.size() > 1) return Refuse(400, "more than one Host header");
    if (r.origins.size() > 1) return Refuse(400, "more than one Origin header");
    const std::string_view host = r.hosts.front();
    const std::optional<std::string> name = HostName(host);
    if (!name) return Refuse(400, "a Host header that names no host");
    if (std::find(access.names.begin(), access.names.end(), *name) == access.names.end())
        return Refuse(421, "Host " + name->substr(0, 64) + " is not one of this server's names");
    // The page's own requests come from http://<the Host it was loaded from>.
    if (!r.origins.empty() && Lower(r.origins.front()) != "http://" + Lower(host))
        return Refuse(403, "a request from another site's page (Origin " +
                               std::string(r.origins.front().substr(0, 64)) + ")");
    // With an empty token the query is not looked at; otherwise the page and the socket both need
    // it.
    if (!access.token.empty()) {
        const auto token = QueryValue(query, "token");
        if (!token) return Refuse(403, "no token");
        if (!SameToken(*token, access.token)) return Refuse(403, "a wrong token");
    }
    if (path == "/") return {WebRoute::Page, 200, {}};
    if (path == "/socket") {
        if (!r.upgrade) return Refuse(426, "the socket without a WebSocket upgrade");
        return {WebRoute::Socket, 101, {}};
    }
    return Refuse(404, "no page " + std::string(path.substr(0, 64)));
}

std::string NewWebToken() {
    std::array<unsigned char, 16> bytes{};
    if (getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (const unsigned char b : bytes) {
        // High digit first, and small bytes keep their zero: 0x0A becomes "0a", so 16 bytes always
        // give 32 characters.
        token += kHex[b >> 4];
        token += kHex[b & 0x0F];
    }
    return token;
}

std::vector<std::string> WebHostNames(bool network) {
    std::vector<std::string> names{"localhost", "127.0.0.1", "[::1]"};
    if (!network) return names;
    const auto add = [&names](const std::string& name) {
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    };
    char host[256] = {};
    // One byte less than the buffer is offered, so the text stays zero-terminated even if the name
    // is cut.
    if (gethostname(host, sizeof host - 1) == 0) add(Lower(host));
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
            // An interface may be listed without an address.
            if (a->ifa_addr == nullptr) continue;
            char text[INET6_ADDRSTRLEN] = {};
            if (a->ifa_addr->sa_family == AF_INET &&
                inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr, text,
                          sizeof text))
                add(text);
            if (a->ifa_addr->sa_family == AF_INET6 &&
                inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a->ifa_addr)->sin6_addr, text,
                          sizeof text))
                add("[" + Lower(text) + "]");
        }
        // The list is released once, after the loop; `names` holds its own copies of the text.
        freeifaddrs(list);
    }
    return names;
}
