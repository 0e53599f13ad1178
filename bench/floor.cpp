// The plain floor the batch command is measured against: reads a URL file in
// 1 MB blocks, cuts lines with memchr, keeps the text between "//" and the
// next "/" once, in first-seen order, and writes it. No reduction rules, no
// encodings. Memory holds one block and the distinct hosts, as the batch
// command's does.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

int main(int argc, char** argv)
{
    const int fd = argc > 1 ? ::open(argv[1], O_RDONLY) : STDIN_FILENO;
    if (fd < 0)
        return 1;
    std::vector<char> buffer(size_t(1) << 20);
    std::deque<std::string> stored; // stable copies the set's views point into
    std::unordered_set<std::string_view> seen;
    std::vector<std::string_view> order;
    const auto take = [&](std::string_view line) {
        const size_t start = line.find("//");
        if (start == std::string_view::npos)
            return;
        const std::string_view rest = line.substr(start + 2);
        const std::string_view host = rest.substr(0, rest.find('/'));
        if (seen.find(host) != seen.end())
            return;
        stored.emplace_back(host);
        seen.insert(stored.back());
        order.push_back(stored.back());
    };
    size_t kept = 0; // an unfinished line carried to the front of the buffer
    for (;;) {
        if (kept == buffer.size())
            buffer.resize(buffer.size() * 2);
        const ssize_t got = ::read(fd, buffer.data() + kept, buffer.size() - kept);
        if (got < 0)
            return 1;
        const char* p = buffer.data();
        const char* const end = p + kept + size_t(got);
        if (got == 0) {
            if (p != end)
                take(std::string_view(p, size_t(end - p)));
            break;
        }
        for (const char* nl;
             (nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))) != nullptr;
             p = nl + 1)
            take(std::string_view(p, size_t(nl - p)));
        kept = size_t(end - p);
        std::memmove(buffer.data(), p, kept);
    }
    std::string out;
    for (std::string_view host : order) {
        out.append(host);
        out.push_back('\n');
        if (out.size() >= (size_t(1) << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
