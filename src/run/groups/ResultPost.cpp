#include "run/groups/ResultPost.h"

#include <chrono>
#include <string_view>
#include <thread>

#include "run/wire/ByteCodec.h"

namespace {

// Results travel on the world communicator, whose only other traffic is the set-up; the
// groups' exchanges have communicators of their own.
constexpr int kResultTag = 4242;

FinishedItem receive_from(const MPI_Status& probed) {
  int count = 0;
  MPI_Get_count(&probed, MPI_BYTE, &count);
  std::vector<char> bytes(static_cast<std::size_t>(count));
  MPI_Recv(bytes.data(), count, MPI_BYTE, probed.MPI_SOURCE, kResultTag, MPI_COMM_WORLD,
           MPI_STATUS_IGNORE);
  return unpack(bytes);
}

}  // namespace

std::vector<char> pack(const FinishedItem& f) {
  ByteWriter out;
  out.put_int(f.item);
  for (double v : f.row) out.put_double(v);
  out.put_text(f.line);
  out.put_text(f.details);
  return std::vector<char>(out.bytes().begin(), out.bytes().end());
}

FinishedItem unpack(const std::vector<char>& bytes) {
  ByteReader in(std::string_view(bytes.data(), bytes.size()), "a result message");
  FinishedItem f;
  f.item = in.take_int();
  for (double& v : f.row) v = in.take_double();
  f.line = in.take_text();
  f.details = in.take_text();
  in.finish();
  return f;
}

ResultPost::~ResultPost() {
  if (sending_ != MPI_REQUEST_NULL) MPI_Wait(&sending_, MPI_STATUS_IGNORE);
}

void ResultPost::send(const FinishedItem& finished) {
  if (sending_ != MPI_REQUEST_NULL) MPI_Wait(&sending_, MPI_STATUS_IGNORE);
  buffer_ = pack(finished);
  MPI_Isend(buffer_.data(), static_cast<int>(buffer_.size()), MPI_BYTE, 0, kResultTag,
            MPI_COMM_WORLD, &sending_);
}

std::optional<FinishedItem> ResultPost::poll() {
  int arrived = 0;
  MPI_Status status;
  MPI_Iprobe(MPI_ANY_SOURCE, kResultTag, MPI_COMM_WORLD, &arrived, &status);
  if (!arrived) return std::nullopt;
  return receive_from(status);
}

FinishedItem ResultPost::receive() {
  // World process 0 waits here when it has no work left while groups still run theirs: it looks
  // for the next item every millisecond and sleeps in between, so that it does not take a
  // processor from them by spinning in the message-passing library.
  for (;;) {
    if (std::optional<FinishedItem> arrived = poll()) return *std::move(arrived);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
