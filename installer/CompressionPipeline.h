// The compression of the preparation run on every core: worker threads,
// one per core, each with its own zlib stream (TPackageCompressor, level 9),
// compress the files that the run's thread reads, and the run takes the
// results back in the order it gave the files, so that the rows go into the
// package in their order. Each file is compressed whole by one stream, so
// its bytes are those of a run on one thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TCompressionPipeline {
 public:
  // Workers threads (at least one).
  explicit TCompressionPipeline(unsigned Workers);
  // Stops the workers: a file in work is given up at its next chunk, and
  // queued ones are dropped.
  ~TCompressionPipeline();
  TCompressionPipeline(const TCompressionPipeline&) = delete;
  TCompressionPipeline& operator=(const TCompressionPipeline&) = delete;

  // A worker count for this machine: one per core.
  static unsigned DefaultWorkers();

  // Queues the bytes of one file.
  void Submit(std::string Data);
  // The files given and not yet taken back.
  size_t Pending() const;
  // Waits for the oldest file given and not yet taken back, and answers its
  // stream; an error of its compression is raised here. While it waits,
  // Idle runs at least once for every chunk (CompressionChunk) that a
  // worker finishes and at least every tenth of a second, so that the
  // window stays alive; it may stop the wait by raising.
  std::vector<uint8_t> TakeOldest(const std::function<void()>& Idle);

 private:
  struct TJob {
    std::string data;
    std::vector<uint8_t> result;
    std::exception_ptr error;
    bool done = false;
  };
  void Work();

  mutable std::mutex FLock;
  std::condition_variable FWorkReady;  // a job queued, or stopping
  std::condition_variable FProgress;   // a chunk or a job finished
  std::deque<std::shared_ptr<TJob>> FOrder;   // every job not taken back, in order
  std::deque<std::shared_ptr<TJob>> FQueued;  // the jobs no worker has taken
  uint64_t FChunksDone = 0;    // chunks and jobs the workers finished
  uint64_t FChunksTurned = 0;  // those that Idle has been run for
  bool FStopping = false;
  std::vector<std::thread> FWorkers;
};
