#include "run/preflight/Agreement.h"

#include <cstring>
#include <ostream>

#include "foundation/Sha256.h"
#include "run/settings/CommandLine.h"
#include "run/wire/ByteCodec.h"

namespace agreement {

std::vector<std::string> gather_texts(const std::string& mine, MPI_Comm comm) {
  int rank = 0;
  int size = 1;
  MPI_Comm_rank(comm, &rank);
  MPI_Comm_size(comm, &size);
  int length = static_cast<int>(mine.size());
  std::vector<int> lengths(rank == 0 ? size : 0);
  MPI_Gather(&length, 1, MPI_INT, lengths.data(), 1, MPI_INT, 0, comm);
  std::vector<int> offsets(lengths.size());
  std::string all;
  if (rank == 0) {
    long long total = 0;
    for (int r = 0; r < size; ++r) {
      offsets[r] = static_cast<int>(total);
      total += lengths[r];
    }
    all.resize(static_cast<std::size_t>(total));
  }
  MPI_Gatherv(mine.data(), length, MPI_CHAR, all.data(), lengths.data(), offsets.data(), MPI_CHAR,
              0, comm);
  std::vector<std::string> texts;
  for (std::size_t r = 0; r < lengths.size(); ++r) {
    texts.push_back(
        all.substr(static_cast<std::size_t>(offsets[r]), static_cast<std::size_t>(lengths[r])));
  }
  return texts;
}

std::string broadcast_text(const std::string& text, MPI_Comm comm) {
  int rank = 0;
  MPI_Comm_rank(comm, &rank);
  int length = static_cast<int>(text.size());
  MPI_Bcast(&length, 1, MPI_INT, 0, comm);
  std::string out = rank == 0 ? text : std::string(static_cast<std::size_t>(length), '\0');
  MPI_Bcast(out.data(), length, MPI_CHAR, 0, comm);
  return out;
}

bool all_true(bool ok, MPI_Comm comm) {
  int mine = ok ? 1 : 0;
  int all = 0;
  MPI_Allreduce(&mine, &all, 1, MPI_INT, MPI_MIN, comm);
  return all == 1;
}

std::string rank_list(const std::vector<int>& ranks) {
  std::string out;
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    if (i > 0) out += i + 1 == ranks.size() ? " and " : ", ";
    out += std::to_string(ranks[i]);
  }
  return out;
}

std::string settings_fingerprint(const RunSettings& s) {
  std::string text =
      "gender " + std::to_string(s.gender) + "\nstart " + std::to_string(s.start_year) + "\nend " +
      std::to_string(s.end_year) + "\nbase " + std::to_string(s.base_year) + "\niterations " +
      std::to_string(s.iterations) + "\nbootstrap " + (s.bootstrap ? "1" : "0") + "\n";
  for (const auto& [word, value] : s.given) {
    for (const RunOption& option : run_options()) {
      if (word == option.word) text += word + '\0' + value + '\n';
    }
  }
  return sha256_hex(text);
}

Start agree_on_start(bool command_line_ok, const std::string& fingerprint, MPI_Comm comm,
                     std::ostream& err) {
  int rank = 0;
  MPI_Comm_rank(comm, &rank);
  ByteWriter mine;
  mine.put_int(command_line_ok ? 1 : 0);
  mine.put_text(fingerprint);
  const std::vector<std::string> all = gather_texts(mine.bytes(), comm);
  Start verdict = Start::run;
  if (rank == 0) {
    std::vector<int> bad_line;
    std::vector<int> different;
    for (std::size_t r = 0; r < all.size(); ++r) {
      ByteReader in(all[r], "a process's start");
      const bool ok = in.take_int() == 1;
      if (!ok) {
        bad_line.push_back(static_cast<int>(r));
      } else if (command_line_ok && in.take_text() != fingerprint) {
        different.push_back(static_cast<int>(r));
      }
    }
    if (!bad_line.empty()) {
      verdict = Start::bad_command_line;
      if (command_line_ok) {
        err << "Error: the command line of process " << rank_list(bad_line) << " cannot be used\n";
      }
    } else if (!different.empty()) {
      verdict = Start::settings_differ;
      err << "Error: process " << rank_list(different)
          << " was started with settings that differ from those of process 0 (the processes "
             "of a group must be given the same options)\n";
    }
    err << std::flush;
  }
  ByteWriter out;
  out.put_int(static_cast<std::int64_t>(verdict));
  const std::string shared_bytes = broadcast_text(out.bytes(), comm);
  ByteReader shared(shared_bytes, "the verdict on the start");
  return static_cast<Start>(shared.take_int32());
}

}  // namespace agreement
