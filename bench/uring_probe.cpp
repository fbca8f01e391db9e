// Does batching the identification's per-file system calls through io_uring
// beat making them one by one? Over the directories listed in DIRS_FILE (one
// a line, as make_collection writes them), with a descriptor held for each
// directory and the names listed once beforehand, this times in one process,
// round after round with the variants in a rotating order, warm cache:
//   - the per-file work: open relative to the directory, length, one read
//     of 2048 bytes, close; sequentially through libc, and as io_uring
//     batches arranged in several ways;
//   - the count's per-file stat relative to the directory: fstatat one by
//     one, and io_uring STATX batches.
// It prints, per variant, the median wall and CPU time of a round (CPU of the
// whole process, io_uring's worker and polling threads included, and of the
// main thread alone) and the medians of the per-round ratios to the
// sequential variant. Every round's totals (files, sum of lengths, sum of
// first header bytes) must equal the sequential ones, or it fails.
// When the kernel refuses io_uring, only the sequential variants run.
// Usage: uring_probe [--sequential] DIRS_FILE [ROUNDS]
#include <dirent.h>
#include <fcntl.h>
#include <liburing.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned kHeaderBytes = 2048;

struct Entry {
  int dirfd;
  const char* name;
};

struct Collection {
  std::vector<int> dirfds;
  std::vector<std::vector<std::string>> names;  // per directory
  std::vector<Entry> files;                     // all of them, directory by directory
};

bool LoadCollection(const char* list_path, Collection& out) {
  std::ifstream list(list_path);
  std::string dir;
  while (std::getline(list, dir)) {
    if (dir.empty()) continue;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      std::fprintf(stderr, "uring_probe: cannot open %s: %s\n", dir.c_str(), std::strerror(errno));
      return false;
    }
    DIR* handle = ::fdopendir(::dup(fd));
    std::vector<std::string> names;
    while (const dirent* entry = handle ? ::readdir(handle) : nullptr) {
      if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    }
    if (handle) ::closedir(handle);
    out.dirfds.push_back(fd);
    out.names.push_back(std::move(names));
  }
  for (size_t d = 0; d < out.dirfds.size(); ++d) {
    for (const std::string& name : out.names[d]) out.files.push_back({out.dirfds[d], name.c_str()});
  }
  return !out.files.empty();
}

// What a variant found: the same work must give the same totals.
struct Tally {
  long files = 0;
  uint64_t lengths = 0;
  uint64_t headers = 0;
  long failures = 0;  // operations other than the open that failed
};

Tally SequentialPass(const std::vector<Entry>& files) {
  Tally tally;
  uint8_t buffer[kHeaderBytes];
  for (const Entry& e : files) {
    const int fd = ::openat(e.dirfd, e.name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ++tally.files;
    struct stat st;
    if (::fstat(fd, &st) == 0) {
      tally.lengths += static_cast<uint64_t>(st.st_size);
    } else {
      ++tally.failures;
    }
    if (::read(fd, buffer, sizeof buffer) > 0) tally.headers += buffer[0];
    ::close(fd);
  }
  return tally;
}

Tally SequentialStats(const std::vector<Entry>& files) {
  Tally tally;
  for (const Entry& e : files) {
    struct stat st;
    if (::fstatat(e.dirfd, e.name, &st, 0) != 0) continue;
    ++tally.files;
    tally.lengths += static_cast<uint64_t>(st.st_size);
  }
  return tally;
}

// One ring with room for a batch of four operations a file, a fixed-file
// table of one slot per file of a batch, and the batch's buffers.
class Ring {
 public:
  Ring(unsigned batch, unsigned flags, std::string& error) : batch_(batch), flags_(flags) {
    io_uring_params params{};
    params.flags = flags;
    params.sq_thread_idle = kSqIdleMs;
    const int r = io_uring_queue_init_params(4 * batch, &ring_, &params);
    if (r < 0) {
      error = std::strerror(-r);
      return;
    }
    const int f = io_uring_register_files_sparse(&ring_, batch);
    if (f < 0) {
      io_uring_queue_exit(&ring_);
      error = std::string("fixed files: ") + std::strerror(-f);
      return;
    }
    ok_ = true;
    buffers_.resize(static_cast<size_t>(batch) * kHeaderBytes);
    statx_.resize(batch);
    fds_.resize(batch);
  }
  ~Ring() {
    if (ok_) io_uring_queue_exit(&ring_);
  }
  Ring(const Ring&) = delete;
  Ring& operator=(const Ring&) = delete;

  bool ok() const { return ok_; }
  bool polled() const { return flags_ & IORING_SETUP_SQPOLL; }
  unsigned batch() const { return batch_; }
  io_uring* get() { return &ring_; }
  io_uring_sqe* sqe() {
    io_uring_sqe* s = io_uring_get_sqe(&ring_);
    if (s == nullptr) Die("submission queue full");
    return s;
  }
  uint8_t* buffer(unsigned i) { return &buffers_[static_cast<size_t>(i) * kHeaderBytes]; }
  struct statx& statx_of(unsigned i) {
    return statx_[i];
  }
  int& fd(unsigned i) { return fds_[i]; }

  // Submits what was prepared and hands each of the `expected` completions
  // to on_cqe(slot, operation, result).
  template <typename F>
  void Complete(unsigned expected, F&& on_cqe) {
    const int r = io_uring_submit_and_wait(&ring_, expected);
    if (r < 0) Die(std::strerror(-r));
    unsigned seen = 0;
    while (seen < expected) {
      io_uring_cqe* cqe = nullptr;
      const int w = io_uring_wait_cqe(&ring_, &cqe);
      if (w < 0) Die(std::strerror(-w));
      unsigned head;
      unsigned count = 0;
      io_uring_for_each_cqe(&ring_, head, cqe) {
        on_cqe(static_cast<unsigned>(cqe->user_data >> 2), static_cast<int>(cqe->user_data & 3),
               cqe->res);
        ++count;
      }
      io_uring_cq_advance(&ring_, count);
      seen += count;
    }
  }

  void WaitPollerAsleep() {
    while (!(IO_URING_READ_ONCE(*ring_.sq.kflags) & IORING_SQ_NEED_WAKEUP)) ::usleep(200);
  }

  static constexpr unsigned kSqIdleMs = 1;

 private:
  [[noreturn]] static void Die(const char* what) {
    std::fprintf(stderr, "uring_probe: io_uring: %s\n", what);
    std::exit(1);
  }

  io_uring ring_{};
  unsigned batch_;
  unsigned flags_;
  bool ok_ = false;
  std::vector<uint8_t> buffers_;
  std::vector<struct statx> statx_;
  std::vector<int> fds_;
};

enum Op { kStat = 0, kOpen = 1, kRead = 2, kClose = 3 };

uint64_t Tag(unsigned slot, Op op) {
  return (static_cast<uint64_t>(slot) << 2) | op;
}

// How the per-file work is laid out in a batch.
enum class Layout {
  // STATX by name beside OPENAT into a fixed slot -> READ -> CLOSE, one submit.
  kLinked,
  // The same chain without the length: what the rest costs.
  kLinkedNoLength,
  // OPENAT to plain descriptors, then STATX of each descriptor -> READ -> CLOSE.
  kTwoPhase,
  // OPENAT to plain descriptors, fstat through libc, then READ -> CLOSE.
  kHybrid,
};

void Account(Ring& ring, Tally& tally, unsigned slot, int op, int res) {
  switch (op) {
    case kStat:
      if (res == 0) {
        tally.lengths += ring.statx_of(slot).stx_size;
      } else {
        ++tally.failures;
      }
      break;
    case kOpen:
      if (res >= 0) ++tally.files;
      break;
    case kRead:
      if (res > 0) tally.headers += ring.buffer(slot)[0];
      if (res < 0) ++tally.failures;
      break;
    case kClose:
      if (res < 0) ++tally.failures;
      break;
  }
}

void PrepareOpenDirect(Ring& ring, const Entry& e, unsigned slot) {
  io_uring_sqe* sqe = ring.sqe();
  // Fixed slots take no O_CLOEXEC: they are not descriptors of the process.
  io_uring_prep_openat_direct(sqe, e.dirfd, e.name, O_RDONLY, 0, slot);
  sqe->flags |= IOSQE_IO_HARDLINK;
  sqe->user_data = Tag(slot, kOpen);
  // A hard link: a short read (a file under 2048 bytes) must not cancel the close.
  sqe = ring.sqe();
  io_uring_prep_read(sqe, static_cast<int>(slot), ring.buffer(slot), kHeaderBytes, 0);
  sqe->flags |= IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK;
  sqe->user_data = Tag(slot, kRead);
  sqe = ring.sqe();
  io_uring_prep_close_direct(sqe, slot);
  sqe->user_data = Tag(slot, kClose);
}

Tally UringPass(Ring& ring, const std::vector<Entry>& files, Layout layout) {
  Tally tally;
  auto account = [&](unsigned slot, int op, int res) { Account(ring, tally, slot, op, res); };
  for (size_t start = 0; start < files.size(); start += ring.batch()) {
    const unsigned n = static_cast<unsigned>(std::min<size_t>(ring.batch(), files.size() - start));
    if (layout == Layout::kLinked || layout == Layout::kLinkedNoLength) {
      for (unsigned i = 0; i < n; ++i) {
        const Entry& e = files[start + i];
        if (layout == Layout::kLinked) {
          io_uring_sqe* sqe = ring.sqe();
          io_uring_prep_statx(sqe, e.dirfd, e.name, 0, STATX_SIZE, &ring.statx_of(i));
          sqe->user_data = Tag(i, kStat);
        }
        PrepareOpenDirect(ring, e, i);
      }
      ring.Complete(n * (layout == Layout::kLinked ? 4 : 3), account);
      continue;
    }
    for (unsigned i = 0; i < n; ++i) {
      io_uring_sqe* sqe = ring.sqe();
      io_uring_prep_openat(sqe, files[start + i].dirfd, files[start + i].name, O_RDONLY | O_CLOEXEC,
                           0);
      sqe->user_data = Tag(i, kOpen);
      ring.fd(i) = -1;
    }
    ring.Complete(n, [&](unsigned slot, int op, int res) {
      account(slot, op, res);
      ring.fd(slot) = res;
    });
    unsigned expected = 0;
    for (unsigned i = 0; i < n; ++i) {
      const int fd = ring.fd(i);
      if (fd < 0) continue;
      io_uring_sqe* sqe;
      if (layout == Layout::kTwoPhase) {
        sqe = ring.sqe();
        io_uring_prep_statx(sqe, fd, "", AT_EMPTY_PATH, STATX_SIZE, &ring.statx_of(i));
        sqe->flags |= IOSQE_IO_HARDLINK;
        sqe->user_data = Tag(i, kStat);
        ++expected;
      } else {
        struct stat st;
        if (::fstat(fd, &st) == 0) {
          tally.lengths += static_cast<uint64_t>(st.st_size);
        } else {
          ++tally.failures;
        }
      }
      sqe = ring.sqe();
      io_uring_prep_read(sqe, fd, ring.buffer(i), kHeaderBytes, 0);
      sqe->flags |= IOSQE_IO_HARDLINK;
      sqe->user_data = Tag(i, kRead);
      sqe = ring.sqe();
      io_uring_prep_close(sqe, fd);
      sqe->user_data = Tag(i, kClose);
      expected += 2;
    }
    ring.Complete(expected, account);
  }
  return tally;
}

Tally UringStats(Ring& ring, const std::vector<Entry>& files) {
  Tally tally;
  for (size_t start = 0; start < files.size(); start += ring.batch()) {
    const unsigned n = static_cast<unsigned>(std::min<size_t>(ring.batch(), files.size() - start));
    for (unsigned i = 0; i < n; ++i) {
      io_uring_sqe* sqe = ring.sqe();
      io_uring_prep_statx(sqe, files[start + i].dirfd, files[start + i].name, 0, STATX_BASIC_STATS,
                          &ring.statx_of(i));
      sqe->user_data = Tag(i, kStat);
    }
    ring.Complete(n, [&](unsigned slot, int, int res) {
      if (res != 0) return;
      ++tally.files;
      tally.lengths += ring.statx_of(slot).stx_size;
    });
  }
  return tally;
}

// Why io_uring cannot be used here, or empty when it can.
std::string UringRefusal() {
  io_uring ring;
  const int r = io_uring_queue_init(8, &ring, 0);
  if (r < 0) return std::string("io_uring_setup: ") + std::strerror(-r);
  std::string why;
  io_uring_probe* probe = io_uring_get_probe_ring(&ring);
  if (probe == nullptr) {
    why = "no opcode probe";
  } else {
    for (int op : {IORING_OP_OPENAT, IORING_OP_STATX, IORING_OP_READ, IORING_OP_CLOSE}) {
      if (!io_uring_opcode_supported(probe, op))
        why += "opcode " + std::to_string(op) + " missing ";
    }
    io_uring_free_probe(probe);
  }
  io_uring_queue_exit(&ring);
  return why;
}

double Ms(const timespec& a, const timespec& b) {
  return (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
}
double Ms(const rusage& a, const rusage& b) {
  auto us = [](const rusage& r) {
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e6 + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
  };
  return (us(b) - us(a)) / 1e3;
}

struct Sample {
  double wall, cpu, main_cpu;
};

struct Variant {
  Variant(std::string name, bool stats, std::function<Tally()> run, Ring* ring = nullptr,
          bool lengths = true)
      : name(std::move(name)), stats(stats), lengths(lengths), run(std::move(run)), ring(ring) {}
  std::string name;
  bool stats;    // compared with the sequential stats rather than the pass
  bool lengths;  // finds the files' lengths
  std::function<Tally()> run;
  Ring* ring;
  std::vector<Sample> samples;

  // Whether the totals are those of the sequential variant it is compared with.
  bool Agrees(const Tally& t, const Tally& want) const {
    return t.failures == 0 && t.files == want.files && t.headers == want.headers &&
           (!lengths || t.lengths == want.lengths);
  }
};

Sample Measure(Variant& v, Tally& tally) {
  rusage self0, self1;
  timespec t0, t1, main0, main1;
  ::getrusage(RUSAGE_SELF, &self0);
  // RUSAGE_THREAD lags by up to a scheduler tick; the thread's clock does not.
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &main0);
  ::clock_gettime(CLOCK_MONOTONIC, &t0);
  tally = v.run();
  ::clock_gettime(CLOCK_MONOTONIC, &t1);
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &main1);
  // A polling thread spins on after the last submission until its idle time
  // (rounded up to scheduler ticks) runs out: that spin is this variant's
  // cost, not the next one's, so the CPU time is taken once it sleeps.
  if (v.ring != nullptr && v.ring->polled()) v.ring->WaitPollerAsleep();
  ::getrusage(RUSAGE_SELF, &self1);
  return {Ms(t0, t1), Ms(self0, self1), Ms(main0, main1)};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The process's threads by name (io_uring's workers are iou-wrk-*, its
// polling thread iou-sqp-*).
std::string Threads() {
  std::map<std::string, int> names;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    names[name.substr(0, name.find('-', 4))]++;
  }
  std::string out;
  for (const auto& [name, count] : names) out += name + " x" + std::to_string(count) + " ";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const bool sequential_only = argc > 1 && std::strcmp(argv[1], "--sequential") == 0;
  if (sequential_only) {
    --argc;
    ++argv;
  }
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: uring_probe [--sequential] DIRS_FILE [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc == 3 ? std::atoi(argv[2]) : 31;
  Collection c;
  if (!LoadCollection(argv[1], c) || rounds < 1) return 2;
  utsname uts;
  ::uname(&uts);
  std::printf("kernel %s, liburing %s, %zu files in %zu directories, %d rounds\n", uts.release,
              LIBURING_VERSION, c.files.size(), c.dirfds.size(), rounds);

  std::vector<Variant> variants;
  variants.emplace_back("sequential pass", false, [&] { return SequentialPass(c.files); });
  variants.emplace_back("sequential fstatat", true, [&] { return SequentialStats(c.files); });

  std::vector<std::unique_ptr<Ring>> rings;
  const std::string refusal = sequential_only ? "not asked for" : UringRefusal();
  if (!refusal.empty()) {
    std::printf("io_uring refused (%s): sequential only\n", refusal.c_str());
  } else {
    const unsigned deferred = IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN;
    auto ring = [&](unsigned batch, unsigned flags) -> Ring* {
      std::string error;
      auto r = std::make_unique<Ring>(batch, flags, error);
      if (!r->ok()) {
        std::printf("ring of %u (flags %#x) refused: %s\n", batch, flags, error.c_str());
        return nullptr;
      }
      rings.push_back(std::move(r));
      return rings.back().get();
    };
    auto pass = [&](const std::string& name, Layout layout, unsigned batch, unsigned flags) {
      if (Ring* r = ring(batch, flags)) {
        variants.emplace_back(
            name, false, [&c, r, layout] { return UringPass(*r, c.files, layout); }, r,
            layout != Layout::kLinkedNoLength);
      }
    };
    auto stats = [&](const std::string& name, unsigned batch, unsigned flags) {
      if (Ring* r = ring(batch, flags)) {
        variants.emplace_back(
            name, true, [&c, r] { return UringStats(*r, c.files); }, r);
      }
    };
    pass("linked 32", Layout::kLinked, 32, deferred);
    pass("linked 128", Layout::kLinked, 128, deferred);
    pass("linked 256", Layout::kLinked, 256, deferred);
    pass("linked 128 plain ring", Layout::kLinked, 128, 0);
    pass("linked 128 sqpoll", Layout::kLinked, 128, IORING_SETUP_SQPOLL);
    pass("two-phase 128", Layout::kTwoPhase, 128, deferred);
    pass("hybrid 16", Layout::kHybrid, 16, deferred);
    pass("hybrid 32", Layout::kHybrid, 32, deferred);
    pass("hybrid 64", Layout::kHybrid, 64, deferred);
    pass("hybrid 128", Layout::kHybrid, 128, deferred);
    pass("hybrid 32 sqpoll", Layout::kHybrid, 32, IORING_SETUP_SQPOLL);
    pass("no length 32", Layout::kLinkedNoLength, 32, deferred);
    pass("no length 128", Layout::kLinkedNoLength, 128, deferred);
    stats("statx 32", 32, deferred);
    stats("statx 128", 128, deferred);
    stats("statx 128 sqpoll", 128, IORING_SETUP_SQPOLL);
  }

  // A round untimed: warms the cache, starts the workers, gives the totals.
  Tally pass_totals, stat_totals;
  bool correct = true;
  for (Variant& v : variants) {
    Tally t;
    Measure(v, t);
    Tally& want = v.stats ? stat_totals : pass_totals;
    if (&v == &variants[0] || &v == &variants[1]) want = t;
    if (!v.Agrees(t, want)) {
      std::printf("%-24s WRONG: %ld files, lengths %llu, headers %llu, %ld failures\n",
                  v.name.c_str(), t.files, static_cast<unsigned long long>(t.lengths),
                  static_cast<unsigned long long>(t.headers), t.failures);
      correct = false;
    }
  }
  std::printf(
      "pass totals: %ld files, lengths %llu, headers %llu; stats: %ld files, lengths %llu\n",
      pass_totals.files, static_cast<unsigned long long>(pass_totals.lengths),
      static_cast<unsigned long long>(pass_totals.headers), stat_totals.files,
      static_cast<unsigned long long>(stat_totals.lengths));
  std::printf("threads after the first round: %s\n", Threads().c_str());

  for (int round = 0; round < rounds; ++round) {
    for (size_t k = 0; k < variants.size(); ++k) {
      Variant& v = variants[(k + static_cast<size_t>(round)) % variants.size()];
      Tally t;
      v.samples.push_back(Measure(v, t));
      if (!v.Agrees(t, v.stats ? stat_totals : pass_totals)) {
        std::printf("%s: round %d totals differ\n", v.name.c_str(), round);
        correct = false;
      }
    }
  }

  std::printf("%-24s %9s %9s %9s %11s %11s\n", "variant", "wall ms", "cpu ms", "main cpu",
              "wall ratio", "cpu ratio");
  for (const Variant& v : variants) {
    const Variant& base = variants[v.stats ? 1 : 0];
    std::vector<double> wall, cpu, main_cpu, wall_ratio, cpu_ratio;
    for (size_t i = 0; i < v.samples.size(); ++i) {
      wall.push_back(v.samples[i].wall);
      cpu.push_back(v.samples[i].cpu);
      main_cpu.push_back(v.samples[i].main_cpu);
      wall_ratio.push_back(v.samples[i].wall / base.samples[i].wall);
      cpu_ratio.push_back(base.samples[i].cpu > 0 ? v.samples[i].cpu / base.samples[i].cpu : 0);
    }
    std::printf("%-24s %9.2f %9.2f %9.2f %11.3f %11.3f\n", v.name.c_str(), Median(wall),
                Median(cpu), Median(main_cpu), Median(wall_ratio), Median(cpu_ratio));
  }
  std::printf("threads at the end: %s\n", Threads().c_str());
  for (int fd : c.dirfds) ::close(fd);
  return correct ? 0 : 1;
}
