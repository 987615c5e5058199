/*
 * Collects items (a variable index with its values and a sparse list of entries) in buckets of
 * fixed size and writes each bucket to its own text file, so that only the newest bucket holds
 * items in memory. FillToBucket appends to the last bucket; an item that finds it full first sends
 * it through SerializeBucket, which turns it into archive text, frees its arrays and writes the
 * file. Close writes the last, usually partly filled bucket, so it belongs after the final
 * FillToBucket.
 */
#include "tools/storage.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <sstream>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/vector.hpp>

#include "memmanager/memman.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

template <class T>
MemStl<T> BucketAlloc(Tools* tools, MemStatTypes stat) {
    return MemStl<T>(&tools->GetMem()->GetMemAlloc(), stat);
}

// Writes all bytes to a fresh file of that name. The old file is unlinked and the new one
// created exclusively without following links, so a planted symbolic link is never written
// through. False on any failure.
bool WriteFileNoFollow(const std::string& name, const std::string& bytes) {
    // ENOENT passes because a first write finds no old file; any other error stops before
    // something is created.
    if (::unlink(name.c_str()) != 0 && errno != ENOENT) return false;
    // O_EXCL makes the call fail if the name has come back since the unlink.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        // One write may take fewer bytes than offered: if 4096 of 10000 are taken, the next call
        // offers the remaining 5904 from offset 4096.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // Interrupted before anything was written, so the same range is offered again.
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Reached after a failed write too, so the descriptor is released either way. A close can
    // report a delayed write error, which therefore counts as failure.
    if (::close(fd) != 0) ok = false;
    return ok;
}

}  // namespace

// The initialisers dereference tools before the body runs, so it must not be null. begin_ starts
// with a single 0 and always has one element more than there are items: item i owns entries
// begin_[i] to begin_[i + 1] - 1 of ind_ and val_. Items with 2, 0 and 3 entries give 0, 2, 2, 5.
DiscStorageBucket::DiscStorageBucket(Tools* tools)
    : tools_(tools),
      num_(0),
      maxsize_(0),
      var_(BucketAlloc<int>(tools, MemStatMatrix)),
      obj_(BucketAlloc<double>(tools, MemStatRowColData)),
      key_(BucketAlloc<char>(tools, MemStatRowColData)),
      lo_(BucketAlloc<double>(tools, MemStatRowColData)),
      up_(BucketAlloc<double>(tools, MemStatRowColData)),
      sta_(BucketAlloc<char>(tools, MemStatRowColData)),
      begin_(BucketAlloc<long long>(tools, MemStatMatrix)),
      ind_(BucketAlloc<int>(tools, MemStatMatrix)),
      val_(BucketAlloc<double>(tools, MemStatMatrix)) {
    TVO_TRY {
        begin_.push_back(0);
    }
    TVO_CATCH
}

// Appends one item at the same position of every per-item array. The entries are copied, so the
// caller keeps ind and val; with nz 0 neither pointer is read. The bucket size is not checked here
// but in FillToBucket.
void DiscStorageBucket::Fill(int var, char key, double obj, double lo, double up, char sta, int nz, int* ind,
                             double* val) {
    TVO_TRY {
        TVO_ASSERT(nz >= 0);
        var_.push_back(var);
        key_.push_back(key);
        obj_.push_back(obj);
        lo_.push_back(lo);
        up_.push_back(up);
        sta_.push_back(sta);
        begin_.push_back(begin_.back() + nz);
        if (nz > 0) {
            ind_.insert(ind_.end(), ind, ind + nz);
            val_.insert(val_.end(), val, val + nz);
        }
        ++num_;
    }
    TVO_CATCH
}

// Only reserves storage: n = 100 and k = 5 make room for 100 items, 101 offsets and 500 entries.
// An item with more than k entries is still accepted, the vectors then growing as needed.
void DiscStorageBucket::SetMaxSize(int n, int k) {
    TVO_TRY {
        TVO_ASSERT(n >= 0 && k >= 0);
        maxsize_ = n;
        const size_t un = static_cast<size_t>(n);
        var_.reserve(un);
        obj_.reserve(un);
        key_.reserve(un);
        lo_.reserve(un);
        up_.reserve(un);
        sta_.reserve(un);
        begin_.reserve(un + 1);
        ind_.reserve(un * static_cast<size_t>(k));
        val_.reserve(un * static_cast<size_t>(k));
    }
    TVO_CATCH
}

// Each temporary takes the allocator of the vector it is swapped with, as a swap needs equal
// allocators, and frees the old storage when its statement ends. The final 0 in begin_ makes the
// bucket ready for Fill again.
void DiscStorageBucket::Clear() {
    TVO_TRY {
        num_ = 0;
        maxsize_ = 0;
        // Swapping with empty vectors gives the reserved storage back.
        decltype(var_)(var_.get_allocator()).swap(var_);
        decltype(obj_)(obj_.get_allocator()).swap(obj_);
        decltype(key_)(key_.get_allocator()).swap(key_);
        decltype(lo_)(lo_.get_allocator()).swap(lo_);
        decltype(up_)(up_.get_allocator()).swap(up_);
        decltype(sta_)(sta_.get_allocator()).swap(sta_);
        decltype(begin_)(begin_.get_allocator()).swap(begin_);
        decltype(ind_)(ind_.get_allocator()).swap(ind_);
        decltype(val_)(val_.get_allocator()).swap(val_);
        begin_.push_back(0);
    }
    TVO_CATCH
}

// curbucket_ is -1 while no bucket waits to be written. expectedBuckets only reserves room; the
// first bucket is made by the first FillToBucket.
DiscStorage::DiscStorage(Tools* tools, int bucketSize, int expectedBuckets, int maxNzElem)
    : tools_(tools), numbucket_(0), curbucket_(-1), maxnzelem_(maxNzElem), bucketsize_(bucketSize) {
    TVO_TRY {
        TVO_ASSERT(tools != nullptr && bucketSize > 0 && maxNzElem >= 0);
        if (expectedBuckets > 0) buckets_.reserve(static_cast<size_t>(expectedBuckets));
    }
    TVO_CATCH
}

std::string DiscStorage::BucketFileName(int bucket) {
    TVO_TRY {
        return "bucket-" + std::to_string(bucket) + ".txt";
    }
    TVO_CATCH
}

// A full bucket is written when the next item arrives, not when it fills up. With bucketSize 2 and
// five items, the third writes bucket 0, the fifth writes bucket 1, and Close writes bucket 2 with
// one item. Emptied buckets stay in buckets_, so a bucket's index remains its file number.
void DiscStorage::FillToBucket(int var, char key, double obj, double lo, double up, char sta, int nz,
                               int* ind, double* val) {
    TVO_TRY {
        if (numbucket_ == 0 || buckets_.back().GetNum() >= bucketsize_) {
            // Must come before curbucket_ moves on, since SerializeBucket writes the bucket that
            // curbucket_ names.
            if (numbucket_ > 0) SerializeBucket();
            curbucket_ = numbucket_;
            buckets_.emplace_back(tools_);
            buckets_.back().SetMaxSize(bucketsize_, maxnzelem_);
            ++numbucket_;
        }
        buckets_.back().Fill(var, key, obj, lo, up, sta, nz, ind, val);
    }
    TVO_CATCH
}

// The inner scope destroys the archive before the text is read, so whatever it still writes on
// destruction is included. The bucket is emptied and curbucket_ reset before the file is written;
// a failed write throws TvoRetWriteNetFile, and a later Close does not try that bucket again.
void DiscStorage::SerializeBucket() {
    TVO_TRY {
        TVO_ASSERT(curbucket_ >= 0 && curbucket_ < numbucket_);
        const std::string name = BucketFileName(curbucket_);
        // Narrow bytes, as the log writes the console: a wide write would turn stdout wide and
        // silence every later narrow write of the library and the host.
        const std::string line = "Write : " + name + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);

        std::ostringstream text;
        {
            boost::archive::text_oarchive archive(text);
            const DiscStorageBucket& bucket = buckets_[static_cast<size_t>(curbucket_)];
            archive << bucket;
        }
        buckets_[static_cast<size_t>(curbucket_)].Clear();
        curbucket_ = -1;
        if (!WriteFileNoFollow(name, text.str())) TVO_THROW(TvoRetWriteNetFile);
    }
    TVO_CATCH
}

// Does nothing when no item was ever added, or on a second call in a row, because SerializeBucket
// has set curbucket_ to -1.
void DiscStorage::Close() {
    TVO_TRY {
        if (numbucket_ > 0 && curbucket_ >= 0 && curbucket_ < numbucket_ &&
            buckets_[static_cast<size_t>(curbucket_)].GetNum() > 0)
            SerializeBucket();
    }
    TVO_CATCH
}

// The reading side of the archive is instantiated with the writing side; nothing reads a bucket.
template void DiscStorageBucket::serialize<boost::archive::text_iarchive>(boost::archive::text_iarchive&,
                                                                          unsigned int);
template void DiscStorageBucket::serialize<boost::archive::text_oarchive>(boost::archive::text_oarchive&,
                                                                          unsigned int);

}  // namespace tvo
