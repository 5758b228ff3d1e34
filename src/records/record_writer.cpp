/*
 * A single worker thread, started by the constructor, takes jobs from a bounded deque under mutex_
 * and writes each one with the lock released, so Insert and End callers never wait on the
 * database. A job is either a new row or an End that completes a started row. A job is counted in
 * lost_ when it finds the queue full, arrives after Stop, or fails to write. A lost started row
 * leaves its attempt in lostStarts_, so its later End is dropped without being counted again.
 * Flush waits on drained_, and Stop counts whatever is still queued before joining the thread.
 */
#include "record_writer.h"

#include <chrono>

#include "record_rows.h"

namespace quorlin::records {

RecordWriter::RecordWriter(StoreLocation location, ProcessIdentity writer, size_t capacity)
    : location_(std::move(location)), writer_(std::move(writer)), capacity_(capacity) {
  // Started in the body, after every member is built, so Work never sees an unbuilt queue or
  // connection.
  thread_ = std::thread([this] { Work(); });
}

RecordWriter::~RecordWriter() {
  Stop();
}

void RecordWriter::Stop() {
  // After the first join the thread is no longer joinable, so a second Stop, such as the
  // destructor's after Close, returns here.
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (const Job& job : queue_)
      if (!(job.Ends && lostStarts_.erase(job.Attempt) > 0)) CountLost(job);
    queue_.clear();
  }
  wake_.notify_all();
  thread_.join();
}

void RecordWriter::Insert(const ChipRecord& row, AttemptId attempt, bool endFollows) {
  Push({false, endFollows, attempt, row, 0});
}

void RecordWriter::End(AttemptId attempt, int resultCode, const std::string& resultText,
                       const std::string& outcome, long long durationMs) {
  Job job{true, false, attempt, {}, durationMs};
  job.Row.ResultCode = resultCode;
  job.Row.ResultText = resultText;
  job.Row.Outcome = outcome;
  Push(std::move(job));
}

void RecordWriter::Push(Job job) {
  {
    std::lock_guard lock(mutex_);
    if (job.Ends && lostStarts_.erase(job.Attempt) > 0) return;  // its row is counted already
    if (stopping_ || queue_.size() >= capacity_) {
      CountLost(job);
      return;
    }
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
}

bool RecordWriter::Flush(int timeoutMs) {
  std::unique_lock lock(mutex_);
  // A negative timeout becomes zero and just reports the current state; writing_ is needed because
  // the job is popped before it is written.
  return drained_.wait_for(lock, std::chrono::milliseconds(std::max(0, timeoutMs)),
                           [this] { return queue_.empty() && !writing_; });
}

void RecordWriter::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // Stop has already counted and cleared the queue under the lock, so nothing queued is written
    // after this.
    if (stopping_) break;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    // The end of a row whose writing failed after the end was queued.
    if (job.Ends && lostStarts_.erase(job.Attempt) > 0) {
      if (queue_.empty()) drained_.notify_all();
      continue;
    }
    writing_ = true;
    // Released while writing so Push and Flush are not held up by a slow database.
    lock.unlock();
    const bool written = Write(job);
    lock.lock();
    if (!written) CountLost(job);
    writing_ = false;
    if (queue_.empty()) drained_.notify_all();
  }
  lock.unlock();
  connection_.Close();
  drained_.notify_all();
}

void RecordWriter::CountLost(const Job& job) {
  ++lost_;
  // Only jobs from Insert with endFollows set carry Started, so plain rows and Ends never enter
  // lostStarts_.
  if (job.Started) lostStarts_.insert(job.Attempt);
}

// A connection that broke since the last row is opened again once.
bool RecordWriter::Write(const Job& job) {
  std::string error;
  const bool wasOpen = connection_.IsOpen();
  if (WriteOnce(job, error)) return true;
  // A connection opened just now gets no second try; one held open since the last row may have
  // broken, so it is closed and opened again.
  if (!wasOpen) return false;
  connection_.Close();
  return WriteOnce(job, error);
}

bool RecordWriter::WriteOnce(const Job& job, std::string& error) {
  // Opened lazily on the first job and kept open for the rows after it.
  if (!connection_.IsOpen() && !connection_.Open(location_, error)) return false;
  QSqlDatabase db = connection_.Database();
  if (job.Ends)
    return EndRow(db, writer_, job.Attempt, job.Row.ResultCode, job.Row.ResultText, job.Row.Outcome,
                  job.DurationMs, error);
  return InsertRow(db, job.Row, writer_, job.Attempt, error);
}

}  // namespace quorlin::records
