// The plain floor the batch command is measured against: reads a URL file,
// cuts lines with memchr, keeps the text between "//" and the next "/" once,
// in first-seen order, and writes it. No reduction rules, no encodings.

#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

int main(int argc, char** argv)
{
    std::FILE* in = argc > 1 ? std::fopen(argv[1], "rb") : stdin;
    if (!in)
        return 1;
    std::vector<char> data;
    char block[1 << 16];
    for (size_t got; (got = std::fread(block, 1, sizeof block, in)) > 0;)
        data.insert(data.end(), block, block + got);
    std::unordered_set<std::string_view> seen;
    std::vector<std::string_view> order;
    const char* p = data.data();
    const char* const end = p + data.size();
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const std::string_view line(p, size_t((nl ? nl : end) - p));
        p = nl ? nl + 1 : end;
        const size_t start = line.find("//");
        if (start == std::string_view::npos)
            continue;
        const std::string_view rest = line.substr(start + 2);
        const std::string_view host = rest.substr(0, rest.find('/'));
        if (seen.insert(host).second)
            order.push_back(host);
    }
    for (std::string_view host : order) {
        std::fwrite(host.data(), 1, host.size(), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}
