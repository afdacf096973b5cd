#include "SampleGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "foundation/Logistic.h"

namespace generate {
namespace {

// Years of schooling of education levels 1..6.
constexpr std::array<int, 6> kSchoolingYears = {9, 11, 12, 14, 16, 18};

// Cut points of the ordered-probit education latent; the latent mean rises with the year.
constexpr std::array<double, 5> kEducationCuts = {-1.0, -0.4, 0.35, 0.95, 1.6};

// Base shares of household groups 1..6 before the tilt by education.
constexpr std::array<double, 6> kGroupShares = {0.12, 0.12, 0.20, 0.20, 0.20, 0.16};

constexpr std::array<double, kRegionCount> kRegionShares = {0.24, 0.22, 0.20, 0.19, 0.15};
constexpr std::array<double, kRegionCount> kRegionParticipation = {0.0, 0.10, -0.15, 0.05, 0.10};
constexpr std::array<double, kRegionCount> kRegionWage = {0.0, 0.05, -0.08, -0.03, 0.10};

// Log-wage effects of household groups 1..6 and of education levels 1..6 (the latter in 1976;
// they grow by half over 1976..2019).
constexpr std::array<double, 6> kGroupWage = {0.0, 0.03, -0.02, 0.05, 0.08, -0.04};
constexpr std::array<double, 6> kEducationWage = {-0.25, -0.10, 0.0, 0.15, 0.35, 0.50};

struct Person {
  int age = 0;
  int education = 1;
  int experience = 0;
  int group = 1;
  int married = 0;
  int non_white = 0;
  int children = 0;
  int region = 1;
  int weeks = 0;
  int hours = 0;
  double wage = 0.0;
  bool works() const { return weeks > 0 && hours > 0; }
};

class Draws {
 public:
  Draws(std::uint64_t seed, int gender, int year) {
    std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                      static_cast<std::uint32_t>(gender), static_cast<std::uint32_t>(year)};
    engine_.seed(seq);
  }
  // A stream apart from the persons' draws, for the cluster effects.
  Draws(std::uint64_t seed, int gender, int year, std::uint32_t stream) {
    std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                      static_cast<std::uint32_t>(gender), static_cast<std::uint32_t>(year), stream};
    engine_.seed(seq);
  }

  double uniform() { return uniform_(engine_); }
  bool chance(double p) { return uniform() < p; }
  double normal() { return normal_(engine_); }
  int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }
  double exponential(double mean) {
    return std::exponential_distribution<double>(1.0 / mean)(engine_);
  }
  int poisson(double mean) { return std::poisson_distribution<int>(mean)(engine_); }

  // An index drawn with probabilities proportional to `weights`.
  template <std::size_t N>
  int pick(const std::array<double, N>& weights) {
    double total = 0.0;
    for (double w : weights) total += w;
    double u = uniform() * total;
    for (std::size_t k = 0; k + 1 < N; ++k) {
      if (u < weights[k]) return static_cast<int>(k);
      u -= weights[k];
    }
    return static_cast<int>(N - 1);
  }

 private:
  std::mt19937_64 engine_;
  std::uniform_real_distribution<double> uniform_{0.0, 1.0};
  std::normal_distribution<double> normal_{0.0, 1.0};
};

// Age, education, experience, household and region of one person.
void draw_background(Draws& draws, double t, Person& p) {
  p.age = draws.integer(16, 64);

  const double latent = draws.normal() + 0.7 * t;
  p.education = 1;
  for (double cut : kEducationCuts) p.education += latent > cut ? 1 : 0;
  // Nobody has finished more schooling than his age allows (school starts at 6).
  while (p.education > 1 && p.age < kSchoolingYears[p.education - 1] + 6) --p.education;
  p.experience = std::min(45, p.age - kSchoolingYears[p.education - 1] - 6);

  std::array<double, 6> group_weights{};
  for (int k = 0; k < 6; ++k) {
    group_weights[k] = kGroupShares[k] * std::exp(0.15 * (p.education - 3.5) * (k - 2.5));
  }
  p.group = 1 + draws.pick(group_weights);

  const double age16 = p.age - 16.0;
  p.married = draws.chance(logistic(-3.0 + 0.30 * age16 - 0.0045 * age16 * age16 - 0.9 * t));
  p.non_white = draws.chance(0.10 + 0.12 * t);

  const double fertile_age = (p.age - 35.0) / 10.0;
  const double mean_children =
      std::exp(-0.2 + 0.8 * p.married - 0.3 * t - fertile_age * fertile_age);
  p.children = std::min(3, draws.poisson(mean_children));

  p.region = 1 + draws.pick(kRegionShares);
}

// Weeks worked and usual weekly hours; both 0 for a person who does not work in the year.
// `shift` adds to the latent index of working (a cluster's effect).
void draw_work(Draws& draws, bool woman, double t, Person& p, double shift = 0.0) {
  const double age40 = p.age - 40.0;
  const double edu = p.education - 3.0;
  const double participation =
      woman ? 1.62 + 0.1 * t + 0.25 * edu - 0.003 * age40 * age40 + (-0.45 + 0.2 * t) * p.children +
                  (-0.45 + 0.35 * t) * p.married - 0.15 * p.non_white +
                  kRegionParticipation[p.region - 1]
            : 2.2 + 0.25 * edu - 0.003 * age40 * age40 + 0.05 * p.children + 0.5 * p.married -
                  0.35 * p.non_white + kRegionParticipation[p.region - 1];
  if (!draws.chance(logistic(participation + shift))) return;

  // Marginal jobs: a few weeks of a few hours, under 100 hours in the year.
  if (draws.chance(woman ? 0.02 : 0.012)) {
    p.weeks = draws.integer(1, 12);
    p.hours = draws.integer(1, 8);
    return;
  }

  const double full_year = woman ? 1.0 + 0.6 * t - 0.15 * p.children + 0.1 * edu : 1.6 + 0.1 * edu;
  if (draws.chance(logistic(full_year))) {
    p.weeks = 52;
  } else {
    p.weeks = 51 - static_cast<int>(47.0 * std::pow(draws.uniform(), 1.5));
  }

  const double young = p.age < 22 ? 1.0 : 0.0;
  const double part_time = woman ? -1.0 + 0.3 * p.children - 0.6 * t - 0.1 * edu + young
                                 : -2.8 + 0.1 * p.children + young;
  if (draws.chance(logistic(part_time))) {
    p.hours = draws.integer(6, 34);
    return;
  }
  int hours = 40 + static_cast<int>(std::lround(2.5 * draws.normal()));
  const double long_hours = woman ? -0.3 + 0.1 * edu + 0.3 * t : -0.7 + 0.1 * edu;
  if (draws.chance(logistic(long_hours))) {
    hours += static_cast<int>(std::lround(draws.exponential(22.0)));
  }
  p.hours = std::clamp(hours, 35, kMaxWeeklyHours);
}

// Hourly wage of a worker: log-normal around a Mincer profile, in dollars and cents; `shift` adds
// to the log wage (a cluster's and a stratum's effect).
double draw_wage(Draws& draws, bool woman, double t, const Person& p, double shift = 0.0) {
  const double x = p.experience;
  const double experience_slope = 0.8 + 0.08 * (p.education - 1);
  double log_wage = woman ? std::log(10.0) + 0.30 * t : std::log(14.0) + 0.10 * t;
  log_wage += kEducationWage[p.education - 1] * (1.0 + 0.5 * t);
  log_wage += experience_slope * (0.05 * x - 0.0009 * x * x);
  log_wage += (woman ? 0.0 : 0.06) * p.married - 0.10 * p.non_white;
  log_wage += kRegionWage[p.region - 1] + kGroupWage[p.group - 1];
  log_wage += shift + (0.45 + 0.15 * t) * draws.normal();
  return std::max(1.0, std::round(std::exp(log_wage) * 100.0) / 100.0);
}

void write_row(int gender, int year, int id, const Person& p, double* row) {
  using namespace survey;
  std::fill(row, row + kMinimumColumns, 0.0);
  row[kYear] = year;
  row[kGender] = gender;
  row[kPerson] = id;
  row[kGroup] = p.group;
  row[kAge] = p.age;
  row[kSchooling] = kSchoolingYears[p.education - 1];
  row[kChildren] = p.children;
  row[kWeeks] = p.weeks;
  row[kWeeklyHours] = p.hours;
  row[kEarnings] = std::round(p.wage * p.weeks * p.hours);
  row[kWage] = p.wage;
  row[kEducation] = p.education;
  row[kRegion] = p.region;
  row[kWageReported] = p.works() ? 1.0 : 0.0;
  row[kMarried] = p.married;
  row[kNonWhite] = p.non_white;
  row[kExperience] = p.experience;
}

}  // namespace

Matrix generate_year(std::uint64_t seed, int gender, int year, int rows) {
  return generate_year(seed, gender, year, rows, ClusterDesign{});
}

Matrix generate_year(std::uint64_t seed, int gender, int year, int rows,
                     const ClusterDesign& design) {
  const bool woman = gender == 2;
  const bool clustered = design.size > 0;
  // Each person's cluster and stratum, and the effects they share (from their own stream, so
  // the persons' draws are those of the table without clusters).
  std::vector<int> cluster(rows, 0);
  std::vector<int> stratum(rows, 0);
  std::vector<double> work_shift(rows, 0.0);
  std::vector<double> wage_shift(rows, 0.0);
  if (clustered) {
    Draws effects(seed, gender, year, 0x636c7573u);
    double effect = 0.0;
    for (int i = 0; i < rows; ++i) {
      cluster[i] = 1 + i / design.size;
      if (i % design.size == 0) effect = design.effect_sd * effects.normal();
      stratum[i] = 1 + (cluster[i] - 1) % design.strata;
      work_shift[i] = effect;
      wage_shift[i] = effect + 0.1 * (stratum[i] - (design.strata + 1) / 2.0);
    }
  }
  // Time trend: 0 in 1976, 1 in 2019, held within [-0.5, 1.5] for years far outside.
  const double t = std::clamp((year - 1976) / 43.0, -0.5, 1.5);
  Draws draws(seed, gender, year);

  std::vector<Person> people(rows);
  for (int i = 0; i < rows; ++i) {
    draw_background(draws, t, people[i]);
    draw_work(draws, woman, t, people[i], work_shift[i]);
  }

  // The estimator takes the number of regions from the workers, and needs the same number in
  // every year: make sure there is a worker and that some worker lives in the last region.
  auto worker =
      std::find_if(people.begin(), people.end(), [](const Person& p) { return p.works(); });
  if (worker == people.end()) {
    worker = people.begin();
    worker->weeks = 52;
    worker->hours = 40;
  }
  const bool last_region_seen = std::any_of(people.begin(), people.end(), [](const Person& p) {
    return p.works() && p.region == kRegionCount;
  });
  if (!last_region_seen) worker->region = kRegionCount;

  for (int i = 0; i < rows; ++i) {
    if (people[i].works()) people[i].wage = draw_wage(draws, woman, t, people[i], wage_shift[i]);
  }

  const int columns = survey::kMinimumColumns + (clustered ? 2 : 0);
  Matrix table(rows, columns);
  for (int i = 0; i < rows; ++i) {
    write_row(gender, year, i + 1, people[i], table.row(i));
    if (clustered) {
      table(i, survey::kMinimumColumns) = cluster[i];
      table(i, survey::kMinimumColumns + 1) = stratum[i];
    }
  }
  return table;
}

}  // namespace generate
