// How the pages of a tree are best read on several cores: the per-file work of a batch
// (open, read the whole page, look for the search text, close) done three ways over the same
// files, warm cache, each timed as the median of several rounds:
//   one thread, system calls   what zeroraz-cli -j1 does
//   one thread, io_uring        open, read and close of many files queued at once (liburing)
//   N threads, system calls     the files dealt out to N threads in runs
//   N threads, io_uring         both
// Prints one line per way: "way seconds". The walk is done once beforehand and not timed.
//   zeroraz-bench-reading TREE SEARCH [THREADS] [ROUNDS]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <liburing.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct TPage {
    int Directory;
    std::string Name;
    std::size_t Size;
};

// Every file below path whose name holds ".html", with the open directory that lists it.
void Walk(const std::string& path, std::vector<int>& directories, std::vector<TPage>& pages) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    directories.push_back(fd);
    DIR* listing = ::fdopendir(::dup(fd));
    if (listing == nullptr) {
        return;
    }
    std::vector<std::string> below;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        struct stat st;
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            below.push_back(path + "/" + name);
        } else if (S_ISREG(st.st_mode) && name.find(".html") != std::string::npos) {
            pages.push_back({fd, name, static_cast<std::size_t>(st.st_size)});
        }
    }
    ::closedir(listing);
    for (const std::string& directory : below) {
        Walk(directory, directories, pages);
    }
}

bool Holds(std::string_view bytes, std::string_view search) {
    return bytes.find(search) != std::string_view::npos;
}

// The pages from first on, every stride-th run of kRun pages (a thread's share).
constexpr std::size_t kRun = 128;
template <class F> void EachRun(std::size_t count, unsigned first, unsigned stride, F&& run) {
    for (std::size_t begin = first * kRun; begin < count; begin += stride * kRun) {
        run(begin, std::min(count, begin + kRun));
    }
}

std::size_t BySystemCalls(const std::vector<TPage>& pages, std::string_view search,
                          unsigned first, unsigned stride) {
    std::size_t found = 0;
    std::string buffer;
    EachRun(pages.size(), first, stride, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const int fd = ::openat(pages[i].Directory, pages[i].Name.c_str(),
                                    O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOATIME);
            if (fd < 0) {
                continue;
            }
            struct stat st;
            if (::fstat(fd, &st) == 0) {
                buffer.resize(static_cast<std::size_t>(st.st_size) + 1);
                const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), 0);
                if (got > 0) {
                    found += Holds({buffer.data(), static_cast<std::size_t>(got)}, search);
                }
            }
            ::close(fd);
        }
    });
    return found;
}

// Each page as three linked requests (open into a registered slot, read, close the slot), a
// run of pages queued at once; the sizes come from the walk, so no request asks for them.
std::size_t ByRing(const std::vector<TPage>& pages, std::string_view search, unsigned first,
                   unsigned stride) {
    io_uring ring;
    if (io_uring_queue_init(static_cast<unsigned>(kRun * 4), &ring, 0) != 0) {
        std::fprintf(stderr, "bench: no io_uring here\n");
        std::exit(1);
    }
    if (io_uring_register_files_sparse(&ring, kRun) != 0) {
        std::fprintf(stderr, "bench: io_uring cannot register files here\n");
        std::exit(1);
    }
    std::vector<std::string> buffers(kRun);
    std::vector<int> lengths(kRun);
    std::size_t found = 0;
    EachRun(pages.size(), first, stride, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const unsigned slot = static_cast<unsigned>(i - begin);
            buffers[slot].resize(pages[i].Size + 1);
            io_uring_sqe* open = io_uring_get_sqe(&ring);
            io_uring_prep_openat_direct(open, pages[i].Directory, pages[i].Name.c_str(),
                                        O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOATIME, 0, slot);
            open->flags |= IOSQE_IO_LINK | IOSQE_CQE_SKIP_SUCCESS;
            io_uring_sqe* read = io_uring_get_sqe(&ring);
            io_uring_prep_read(read, static_cast<int>(slot), buffers[slot].data(),
                               static_cast<unsigned>(buffers[slot].size()), 0);
            // A hard link: the slot is closed even after a short read.
            read->flags |= IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK;
            io_uring_sqe_set_data64(read, slot + 1);
            io_uring_sqe* close = io_uring_get_sqe(&ring);
            io_uring_prep_close_direct(close, slot);
            close->flags |= IOSQE_CQE_SKIP_SUCCESS;
        }
        const unsigned queued = static_cast<unsigned>(end - begin);
        io_uring_submit_and_wait(&ring, queued);
        for (unsigned seen = 0; seen < queued;) {
            io_uring_cqe* done = nullptr;
            if (io_uring_wait_cqe(&ring, &done) != 0) {
                break;
            }
            const std::uint64_t data = io_uring_cqe_get_data64(done);
            if (data != 0) {
                ++seen;
                lengths[data - 1] = done->res;
            }
            io_uring_cqe_seen(&ring, done);
        }
        for (unsigned slot = 0; slot < queued; ++slot) {
            if (lengths[slot] > 0) {
                found += Holds({buffers[slot].data(), static_cast<std::size_t>(lengths[slot])},
                               search);
            }
        }
    });
    io_uring_queue_exit(&ring);
    return found;
}

using TWay = std::function<std::size_t(const std::vector<TPage>&, std::string_view, unsigned,
                                       unsigned)>;

std::size_t OnThreads(const TWay& way, const std::vector<TPage>& pages, std::string_view search,
                      unsigned threads) {
    std::atomic<std::size_t> found = 0;
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads; ++t) {
        workers.emplace_back([&, t] { found += way(pages, search, t, threads); });
    }
    found += way(pages, search, 0, threads);
    for (std::thread& worker : workers) {
        worker.join();
    }
    return found;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TREE SEARCH [THREADS] [ROUNDS]\n", argv[0]);
        return 2;
    }
    const std::string_view search = argv[2];
    const unsigned threads = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3]))
                                      : std::max(1u, std::thread::hardware_concurrency());
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 7;
    std::vector<int> directories;
    std::vector<TPage> pages;
    Walk(argv[1], directories, pages);

    struct TCase {
        std::string Name;
        TWay Way;
        unsigned Threads;
    };
    const std::string many = std::to_string(threads) + " threads";
    const std::vector<TCase> cases = {
        {"one thread, system calls", BySystemCalls, 1},
        {"one thread, io_uring", ByRing, 1},
        {many + ", system calls", BySystemCalls, threads},
        {many + ", io_uring", ByRing, threads},
    };
    std::vector<std::vector<double>> times(cases.size());
    std::size_t expected = 0;
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t c = 0; c < cases.size(); ++c) {
            const TCase& way = cases[(c + static_cast<std::size_t>(round)) % cases.size()];
            const auto start = std::chrono::steady_clock::now();
            const std::size_t found = OnThreads(way.Way, pages, search, way.Threads);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (expected == 0) {
                expected = found;
            } else if (found != expected) {
                std::fprintf(stderr, "bench: %s found %zu pages, not %zu\n", way.Name.c_str(),
                             found, expected);
                return 1;
            }
            times[static_cast<std::size_t>(&way - cases.data())].push_back(seconds);
        }
    }
    std::printf("pages=%zu holding=%zu\n", pages.size(), expected);
    for (std::size_t c = 0; c < cases.size(); ++c) {
        std::sort(times[c].begin(), times[c].end());
        std::printf("%s\t%.4f\n", cases[c].Name.c_str(), times[c][times[c].size() / 2]);
    }
    for (const int fd : directories) {
        ::close(fd);
    }
    return 0;
}
