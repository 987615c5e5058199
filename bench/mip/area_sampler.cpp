// The sampling timer and the mapping of its samples to areas (see area_sampler.h).
#include "area_sampler.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <signal.h>
#include <sys/time.h>
#include <ucontext.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <unordered_map>

namespace areasampler {

namespace {

// ---- Sampling ----

std::vector<std::uintptr_t> storage;  // resized outside the handler only
// The handler reaches the buffer only through this pointer and never touches the vector. Start has
// to store it again after each assign, which may move the elements.
std::atomic<std::uintptr_t*> samples{nullptr};
std::atomic<std::size_t> capacityAtomic{0};
// Keeps counting past the capacity, so Taken and Dropped can both be derived from it. Whoever uses
// it as a bound for storage must clamp it first.
std::atomic<std::size_t> next{0};
std::atomic<bool> active{false};
bool handlerInstalled = false;

std::uintptr_t InterruptedPc(void* context) {
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
#else
    (void)uc;
    // Each sample is still counted here, but with address 0 it says nothing about where the time
    // went.
    return 0;
#endif
}

void OnProfile(int, siginfo_t*, void* context) {
    if (!active.load(std::memory_order_relaxed)) return;
    // The increment hands each call a slot of its own, so handlers running on two threads at once
    // do not write the same element. With a capacity of 3, slots 0, 1 and 2 are stored and later
    // ones are only counted.
    const std::size_t k = next.fetch_add(1, std::memory_order_relaxed);
    if (k < capacityAtomic.load(std::memory_order_relaxed))
        samples.load(std::memory_order_relaxed)[k] = InterruptedPc(context);
}

// Arms the repeating timer, or disarms it when given 0, since a zero it_value stops it. The value
// must stay below 1000000, the limit of tv_usec.
void SetTimer(long microseconds) {
    itimerval t{};
    t.it_interval.tv_usec = microseconds;
    t.it_value.tv_usec = microseconds;
    setitimer(ITIMER_PROF, &t, nullptr);
}

// ---- The program's function symbols ----

struct Symbol {
    std::uintptr_t lo = 0, hi = 0;  // link-time addresses, [lo, hi)
    std::size_t name = 0;           // offset in the string table
};

// Filled once and then kept. The image has to live as long as the symbols, because their names are
// read from it.
struct SymbolTable {
    bool loaded = false;
    std::uintptr_t bias = 0;  // load address minus link-time address
    std::vector<char> image;  // the program file
    std::size_t strtab = 0;   // offset of the string table in image
    std::vector<Symbol> symbols;
};

int FindMainBias(dl_phdr_info* info, size_t, void* data) {
    // The first object reported is the program itself.
    *static_cast<std::uintptr_t*>(data) = static_cast<std::uintptr_t>(info->dlpi_addr);
    // A nonzero result ends the iteration, so later objects cannot overwrite the bias.
    return 1;
}

// The function symbols of the program's .symtab, or of its .dynsym without one.
void LoadSymbols(SymbolTable& t) {
    // Set before the work, so a load that gives up early is not tried again; the table then stays
    // empty and Resolve falls through to dladdr.
    t.loaded = true;
    dl_iterate_phdr(FindMainBias, &t.bias);
    std::ifstream in("/proc/self/exe", std::ios::binary);
    t.image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const std::vector<char>& img = t.image;
    if (img.size() < sizeof(Elf64_Ehdr) || std::memcmp(img.data(), ELFMAG, SELFMAG) != 0 ||
        img[EI_CLASS] != ELFCLASS64)
        return;
    Elf64_Ehdr eh;
    std::memcpy(&eh, img.data(), sizeof eh);
    // The section headers are copied as one array below, which needs the entry size in the file to
    // equal that of the struct.
    if (eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shoff + eh.e_shnum * sizeof(Elf64_Shdr) > img.size())
        return;
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    std::memcpy(sections.data(), img.data() + eh.e_shoff, eh.e_shnum * sizeof(Elf64_Shdr));
    const Elf64_Shdr* table = nullptr;
    for (const Elf64_Shdr& s : sections)
        if (s.sh_type == SHT_SYMTAB) table = &s;
    if (table == nullptr)
        for (const Elf64_Shdr& s : sections)
            if (s.sh_type == SHT_DYNSYM) table = &s;
    // For a symbol table, sh_link is the index of the section that holds its names.
    if (table == nullptr || table->sh_link >= sections.size()) return;
    const Elf64_Shdr& strings = sections[table->sh_link];
    if (table->sh_offset + table->sh_size > img.size() || strings.sh_offset + strings.sh_size > img.size())
        return;
    t.strtab = strings.sh_offset;
    const std::size_t count = table->sh_size / sizeof(Elf64_Sym);
    for (std::size_t k = 0; k < count; ++k) {
        Elf64_Sym sym;
        // Copied out because the bytes in the image need not be aligned for an Elf64_Sym.
        std::memcpy(&sym, img.data() + table->sh_offset + k * sizeof(Elf64_Sym), sizeof sym);
        // Undefined symbols are imports without code in this program, so they would claim
        // addresses wrongly.
        if (ELF64_ST_TYPE(sym.st_info) != STT_FUNC || sym.st_shndx == SHN_UNDEF || sym.st_value == 0 ||
            sym.st_name >= strings.sh_size)
            continue;
        // The name is stored with strtab already added, so Resolve can use it directly as an
        // offset into image.
        t.symbols.push_back({static_cast<std::uintptr_t>(sym.st_value),
                             static_cast<std::uintptr_t>(sym.st_value + sym.st_size),
                             t.strtab + sym.st_name});
    }
    // Both the binary search in Resolve and the loop below need this order. A symbol without a
    // size at 0x100, followed by one at 0x140, becomes [0x100, 0x140); the last one gets a single
    // byte.
    std::sort(t.symbols.begin(), t.symbols.end(),
              [](const Symbol& a, const Symbol& b) { return a.lo < b.lo; });
    // A symbol without a size reaches to the next one.
    for (std::size_t k = 0; k < t.symbols.size(); ++k)
        if (t.symbols[k].hi == t.symbols[k].lo)
            t.symbols[k].hi = k + 1 < t.symbols.size() ? t.symbols[k + 1].lo : t.symbols[k].lo + 1;
}

// Loads on the first call, which comes from Areas through Resolve, so neither Start nor the
// handler pays for reading the file.
SymbolTable& Table() {
    static SymbolTable t;
    if (!t.loaded) LoadSymbols(t);
    return t;
}

std::string Demangled(const char* name) {
    int status = 0;
    // The demangler returns a malloc'ed buffer, hence std::free as the deleter. A name that is not
    // mangled, such as main, fails with a nonzero status and is returned unchanged.
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(name);
}

// ---- Names to areas ----

// The name with template arguments, parameter lists and lambda bodies removed: what stays at
// nesting depth 0, an operator's symbol kept with its name.
std::string Outline(const std::string& s) {
    std::string out;
    int depth = 0;
    for (std::size_t k = 0; k < s.size(); ++k) {
        const char c = s[k];
        // Operators are handled before the brackets are counted, since the symbol in operator< or
        // operator() would otherwise change the depth. The check of the preceding character keeps
        // identifiers that merely end in "operator" out.
        if (depth == 0 && s.compare(k, 8, "operator") == 0 &&
            (k == 0 || s[k - 1] == ':' || s[k - 1] == ' ')) {
            out += "operator";
            k += 8;
            // Only the first pair belongs to the name: "operator()(int) const" gives "operator()
            // const", its parameter list being dropped as an ordinary bracket.
            if (s.compare(k, 2, "()") == 0) {
                out += "()";
                k += 2;
            } else {
                while (k < s.size() && std::strchr("+-*/%^&|~!=<>,[] ", s[k]) != nullptr) out += s[k++];
            }
            // k already stands on the first character after the operator, and the loop is about to
            // advance it.
            --k;
            continue;
        }
        if (c == '<' || c == '(' || c == '{' || c == '[') {
            // Leaves a mark where a lambda stood, so "tvo::A::F(int)::{lambda()#1}::operator()()
            // const" becomes "tvo::A::F::{}::operator() const" and SplitName can cut there.
            if (depth == 0 && c == '{') out += "{}";
            ++depth;
        } else if (c == '>' || c == ')' || c == '}' || c == ']') {
            if (depth > 0) --depth;
        } else if (depth == 0) {
            out += c;
        }
    }
    return out;
}

void SplitName(std::string s, std::string* area, std::string* function) {
    // The demangler appends this suffix for symbols such as F.cold; cutting it counts them with F.
    const std::size_t clone = s.find(" [clone");
    if (clone != std::string::npos) s.resize(clone);
    // Has to happen before Outline, which would drop the parentheses but keep the "::" after them
    // and so leave an empty scope.
    for (std::size_t at; (at = s.find("(anonymous namespace)::")) != std::string::npos;) s.erase(at, 23);
    const std::string outline = Outline(s);
    // The qualified name: the last word with a scope in it (a return type or "const" may stand
    // beside it), else the last word.
    std::string name;
    std::size_t start = 0;
    while (start < outline.size()) {
        std::size_t end = outline.find(' ', start);
        if (end == std::string::npos) end = outline.size();
        const std::string word = outline.substr(start, end - start);
        // A word without a scope is taken only until a scoped one is found: "void A::F const" goes
        // from "void" to "A::F" and ignores "const".
        if (!word.empty() && (name.find("::") == std::string::npos || word.find("::") != std::string::npos))
            name = word;
        start = end + 1;
    }
    std::vector<std::string> parts;
    for (std::size_t from = 0;;) {
        const std::size_t at = name.find("::", from);
        parts.push_back(name.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 2;
    }
    // A lambda (or a local class) counts as the function that holds it.
    const auto local = std::find(parts.begin(), parts.end(), "{}");
    // The parts A, F, {}, operator() shrink to A, F. A name that begins with the mark is left
    // alone, so parts cannot become empty.
    if (local != parts.end() && local != parts.begin()) parts.erase(local, parts.end());
    if (parts.size() > 1 && parts.front() == "tvo") parts.erase(parts.begin());
    *function = parts.back();
    parts.pop_back();
    std::string scope;
    // tvo::A::B::F ends up as area "A::B" with function "F". Without a scope both are the same
    // string, which Summary relies on.
    for (const std::string& p : parts) scope += (scope.empty() ? "" : "::") + p;
    *area = scope.empty() ? *function : scope;
}

std::string BaseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

struct Place {
    std::string area, function;
};

// The area and function of one program counter.
Place Resolve(std::uintptr_t pc) {
    SymbolTable& t = Table();
    // Symbols hold link-time addresses: with a bias of 0x50000, the counter 0x50120 is looked up
    // as 0x120.
    const std::uintptr_t linked = pc - t.bias;
    // Finds the first symbol that starts after the address, so the candidate is the one before it;
    // the test against hi then rejects addresses in a gap between functions.
    auto it = std::upper_bound(t.symbols.begin(), t.symbols.end(), linked,
                               [](std::uintptr_t a, const Symbol& s) { return a < s.lo; });
    if (it != t.symbols.begin() && linked < std::prev(it)->hi) {
        Place p;
        SplitName(Demangled(t.image.data() + std::prev(it)->name), &p.area, &p.function);
        return p;
    }
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(pc), &info) != 0 && info.dli_fname != nullptr) {
        return {"[" + BaseName(info.dli_fname) + "]",
                info.dli_sname != nullptr ? Demangled(info.dli_sname) : std::string("?")};
    }
    return {"[unknown]", "?"};
}

std::string Percent(double share) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", share);
    return text;
}

}  // namespace

bool Start(std::size_t capacity) {
    // Sampling is shut off before the buffer is replaced, because the handler writes through the
    // old pointer.
    active.store(false);
    SetTimer(0);
    storage.assign(capacity, 0);
    samples.store(storage.data());
    capacityAtomic.store(capacity);
    next.store(0);
    if (!handlerInstalled) {
        struct sigaction sa{};
        sa.sa_sigaction = OnProfile;
        // SA_SIGINFO makes the kernel pass the context that InterruptedPc reads; SA_RESTART
        // resumes many system calls the signal interrupts, instead of failing them with EINTR.
        sa.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&sa.sa_mask);
        if (sigaction(SIGPROF, &sa, nullptr) != 0) return false;
        handlerInstalled = true;
    }
    // Opened only after buffer, capacity and counter are set, and before the timer runs, so the
    // first ticks are not ignored.
    active.store(true);
    SetTimer(1000);
    return true;
}

void Stop() {
    SetTimer(0);
    // A signal still pending after the timer stops finds this flag cleared and stores nothing.
    active.store(false);
}

std::size_t Taken() {
    return next.load();
}

std::size_t Dropped() {
    const std::size_t n = next.load(), cap = capacityAtomic.load();
    return n > cap ? n - cap : 0;
}

std::vector<Area> Areas() {
    // Reads storage without synchronisation, so call this after Stop. The counter may exceed the
    // capacity, and only the stored part is read.
    const std::size_t n = std::min(next.load(), capacityAtomic.load());
    if (n == 0) return {};
    // Count by address first: a hot loop gives few distinct addresses to resolve.
    std::unordered_map<std::uintptr_t, std::size_t> byPc;
    for (std::size_t k = 0; k < n; ++k) ++byPc[storage[k]];
    std::map<std::string, std::map<std::string, std::size_t>> byArea;
    for (const auto& [pc, count] : byPc) {
        const Place p = Resolve(pc);
        byArea[p.area][p.function] += count;
    }
    std::vector<Area> areas;
    const double total = static_cast<double>(n);
    for (const auto& [name, functions] : byArea) {
        Area a;
        a.name = name;
        std::size_t sum = 0, top = 0;
        for (const auto& [function, count] : functions) {
            sum += count;
            // The strict comparison keeps the first name in map order when counts tie.
            if (count > top) {
                top = count;
                a.topFunction = function;
            }
        }
        // With 200 stored samples and functions of 50 and 30 in an area, share is 40.0 and
        // topShare 25.0. Dropped samples are not in the total.
        a.share = 100.0 * static_cast<double>(sum) / total;
        a.topShare = 100.0 * static_cast<double>(top) / total;
        areas.push_back(a);
    }
    std::sort(areas.begin(), areas.end(), [](const Area& a, const Area& b) { return a.share > b.share; });
    return areas;
}

std::string Summary(const std::vector<Area>& areas, int count) {
    std::string line;
    // A count larger than the list prints what there is; zero or less gives an empty line.
    for (int k = 0; k < count && k < static_cast<int>(areas.size()); ++k) {
        const Area& a = areas[static_cast<std::size_t>(k)];
        if (!line.empty()) line += ", ";
        line += a.name + " " + Percent(a.share);
        if (a.topFunction != a.name) line += " (" + a.topFunction + " " + Percent(a.topShare) + ")";
    }
    return line;
}

}  // namespace areasampler
