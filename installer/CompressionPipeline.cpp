#include "CompressionPipeline.h"

#include <chrono>

#include "Package.h"

namespace {

// Raised inside a worker's compression when the pipeline stops.
struct TStopped {};

}  // namespace

TCompressionPipeline::TCompressionPipeline(unsigned Workers) {
  if (Workers == 0) Workers = 1;
  FWorkers.reserve(Workers);
  for (unsigned i = 0; i < Workers; ++i) FWorkers.emplace_back([this] { Work(); });
}

TCompressionPipeline::~TCompressionPipeline() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FStopping = true;
    FQueued.clear();
  }
  FWorkReady.notify_all();
  for (std::thread& worker : FWorkers) worker.join();
}

unsigned TCompressionPipeline::DefaultWorkers() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

void TCompressionPipeline::Submit(std::string Data) {
  auto job = std::make_shared<TJob>();
  job->data = std::move(Data);
  {
    std::lock_guard<std::mutex> lock(FLock);
    FOrder.push_back(job);
    FQueued.push_back(std::move(job));
  }
  FWorkReady.notify_one();
}

size_t TCompressionPipeline::Pending() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FOrder.size();
}

std::vector<uint8_t> TCompressionPipeline::TakeOldest(const std::function<void()>& Idle) {
  std::unique_lock<std::mutex> lock(FLock);
  if (FOrder.empty()) return {};
  const std::shared_ptr<TJob> job = FOrder.front();
  // Runs Idle Turns times without the lock.
  auto turn = [&](uint64_t turns) {
    if (!Idle || turns == 0) return;
    lock.unlock();
    for (uint64_t i = 0; i < turns; ++i) Idle();
    lock.lock();
  };
  for (;;) {
    // One turn of the window for each chunk finished since the last turns,
    // also those finished while the run was reading.
    const uint64_t turns = FChunksDone - FChunksTurned;
    FChunksTurned = FChunksDone;
    turn(turns);
    if (job->done) break;
    const bool progressed = FProgress.wait_for(lock, std::chrono::milliseconds(100),
                                               [&] { return job->done || FChunksDone != FChunksTurned; });
    if (!progressed) turn(1);
  }
  FOrder.pop_front();
  if (job->error) std::rethrow_exception(job->error);
  return std::move(job->result);
}

void TCompressionPipeline::Work() {
  // A stream that cannot be made fails every file given to this worker.
  std::unique_ptr<TPackageCompressor> compressor;
  std::exception_ptr broken;
  try {
    compressor = std::make_unique<TPackageCompressor>();
  } catch (...) {
    broken = std::current_exception();
  }
  for (;;) {
    std::shared_ptr<TJob> job;
    {
      std::unique_lock<std::mutex> lock(FLock);
      FWorkReady.wait(lock, [this] { return FStopping || !FQueued.empty(); });
      if (FStopping) return;
      job = std::move(FQueued.front());
      FQueued.pop_front();
    }
    std::vector<uint8_t> result;
    std::exception_ptr error = broken;
    // Between chunks: a stop gives the file up; else the chunk counts.
    auto chunkDone = [this] {
      {
        std::lock_guard<std::mutex> lock(FLock);
        if (FStopping) throw TStopped();
        ++FChunksDone;
      }
      FProgress.notify_all();
    };
    try {
      if (!error) compressor->Compress(job->data.data(), job->data.size(), result, chunkDone);
    } catch (const TStopped&) {
      return;
    } catch (...) {
      error = std::current_exception();
    }
    std::string().swap(job->data);  // the file's bytes are not needed any more
    {
      std::lock_guard<std::mutex> lock(FLock);
      job->result = std::move(result);
      job->error = error;
      job->done = true;
      ++FChunksDone;
    }
    FProgress.notify_all();
  }
}
