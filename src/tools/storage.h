// Append-only disc storage of column elements (variable, bounds, objective, status and
// non-zeros). Only the bucket being filled lives in memory: a full bucket is written to
// "bucket-<n>.txt" in the working directory as a Boost text archive and emptied.
#ifndef TVO_TOOLS_STORAGE_H
#define TVO_TOOLS_STORAGE_H

#include <string>
#include <vector>

#include "memmanager/memstl.h"

namespace tvo {

class Tools;

class DiscStorageBucket {
public:
    explicit DiscStorageBucket(Tools* tools);
    DiscStorageBucket(const DiscStorageBucket& other) = default;
    DiscStorageBucket& operator=(const DiscStorageBucket& other) = default;
    ~DiscStorageBucket() = default;

    // Appends one element; ind and val hold nz entries each.
    void Fill(int var, char key, double obj, double lo, double up, char sta, int nz, int* ind, double* val);
    // Reserves room for n elements of k non-zeros each.
    void SetMaxSize(int n, int k);
    // Back to the constructed state.
    void Clear();

    int GetNum() const { return num_; }
    int GetMaxSize() const { return maxsize_; }

    template <class Archive>
    void serialize(Archive& ar, unsigned int version) {
        (void)version;
        ar & num_;
        ar & maxsize_;
        ar & var_;
        ar & key_;
        ar & obj_;
        ar & lo_;
        ar & up_;
        ar & sta_;
        ar & begin_;
        ar & ind_;
        ar & val_;
    }

private:
    Tools* tools_;
    int num_;
    int maxsize_;
    std::vector<int, MemStl<int>> var_;
    std::vector<double, MemStl<double>> obj_;
    std::vector<char, MemStl<char>> key_;
    std::vector<double, MemStl<double>> lo_;
    std::vector<double, MemStl<double>> up_;
    std::vector<char, MemStl<char>> sta_;
    std::vector<long long, MemStl<long long>> begin_;
    std::vector<int, MemStl<int>> ind_;
    std::vector<double, MemStl<double>> val_;

    friend class DiscStorageBucketPeer;
};

class DiscStorage {
public:
    DiscStorage(Tools* tools, int bucketSize, int expectedBuckets, int maxNzElem);
    ~DiscStorage() = default;
    DiscStorage(const DiscStorage&) = delete;
    DiscStorage& operator=(const DiscStorage&) = delete;

    // Appends one element, writing the current bucket first when it is full.
    void FillToBucket(int var, char key, double obj, double lo, double up, char sta, int nz, int* ind,
                      double* val);
    // Writes the current bucket to its file and empties it.
    void SerializeBucket();
    // Writes the last bucket when it holds elements; called once after the last element.
    void Close();

    int GetNumBuckets() const { return numbucket_; }
    const DiscStorageBucket& GetBucket(int b) const { return buckets_[b]; }

    // "bucket-<n>.txt"
    static std::string BucketFileName(int bucket);

private:
    Tools* tools_;
    int numbucket_;
    int curbucket_;
    int maxnzelem_;
    int bucketsize_;
    std::vector<DiscStorageBucket> buckets_;
};

}  // namespace tvo

#endif  // TVO_TOOLS_STORAGE_H
