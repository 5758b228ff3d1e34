#pragma once
// Writes rows on a thread of its own, so that a slow or missing database
// never holds back the caller: the queue is bounded, a row that finds it full
// or cannot be written is counted, never waited for.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "process_identity.h"
#include "record_connection.h"
#include "seams/record_store.h"

namespace quorlin::records {

class RecordWriter {
 public:
  static constexpr size_t kDefaultCapacity = 10000;

  RecordWriter(StoreLocation location, ProcessIdentity writer, size_t capacity = kDefaultCapacity);
  ~RecordWriter();
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // endFollows: an End for this attempt follows (a started row).
  void Insert(const ChipRecord& row, AttemptId attempt, bool endFollows);
  void End(AttemptId attempt, int resultCode, const std::string& resultText, const std::string& outcome,
           long long durationMs);
  // Waits until every queued row is written or given up; false when
  // timeoutMs passed first.
  bool Flush(int timeoutMs);
  uint64_t Lost() const { return lost_.load(); }
  // Stops after the row being written; rows still queued count as lost, and
  // rows given later too. Once is enough; again does nothing.
  void Stop();

 private:
  struct Job {
    bool Ends = false;     // completes a started row instead of adding one
    bool Started = false;  // a row an End will complete
    AttemptId Attempt = 0;
    ChipRecord Row;
    long long DurationMs = 0;
  };

  void Push(Job job);
  void Work();
  bool Write(const Job& job);
  bool WriteOnce(const Job& job, std::string& error);
  // Counts a job that was not written; a started row's end is then not
  // counted again. Called with mutex_ held.
  void CountLost(const Job& job);

  const StoreLocation location_;
  const ProcessIdentity writer_;
  const size_t capacity_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable drained_;
  std::deque<Job> queue_;
  bool writing_ = false;
  bool stopping_ = false;
  std::atomic<uint64_t> lost_{0};
  // Started rows that were lost, until their end comes: at most the attempts in flight.
  std::unordered_set<AttemptId> lostStarts_;
  Connection connection_;  // used by the worker thread only
  std::thread thread_;
};

}  // namespace quorlin::records
