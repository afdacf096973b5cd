# The hours logits of one side fitted by R's glm.fit, as a time and accuracy reference for the
# first step of earndecomp.
#
#   Rscript bench/peer_glm.R PROBLEM [COEFFICIENTS] [REPEAT]
#
# PROBLEM is the file written by `earndecomp-first-step-timer TABLE --dump PROBLEM`: a line
# "rows kz K", then per row its hours, its weight and its kz Z entries (entry 0 is the
# constant, so no intercept is added). For m = 1..K the script fits the weighted logit of the
# event hours < m on Z with glm.fit(family = binomial()) and times all K fits together (elapsed
# seconds, the best of REPEAT rounds, default 1). With COEFFICIENTS (the timer's
# --coefficients file: K lines of kz values) it also prints, over all thresholds and rows, the
# largest difference between the two sets of fitted probabilities Lambda(z b_m).
args <- commandArgs(trailingOnly = TRUE)
if (length(args) < 1) stop("usage: Rscript peer_glm.R PROBLEM [COEFFICIENTS] [REPEAT]")
problem <- args[1]
coefficient_file <- if (length(args) >= 2 && nzchar(args[2])) args[2] else ""
rounds <- if (length(args) >= 3) as.integer(args[3]) else 1L

header <- scan(problem, what = integer(), n = 3, quiet = TRUE)
n <- header[1]
kz <- header[2]
K <- header[3]
values <- scan(problem, what = double(), skip = 1, quiet = TRUE)
if (length(values) != n * (kz + 2)) stop("PROBLEM holds ", length(values), " values, not ", n * (kz + 2))
rows <- matrix(values, nrow = n, ncol = kz + 2, byrow = TRUE)
rm(values)
hours <- rows[, 1]
w <- rows[, 2]
Z <- rows[, -(1:2), drop = FALSE]
rm(rows)

fit_all <- function() {
  fits <- vector("list", K)
  for (m in seq_len(K)) {
    y <- as.numeric(hours < m)
    fits[[m]] <- suppressWarnings(glm.fit(Z, y, weights = w, family = binomial()))
  }
  fits
}

best <- Inf
for (r in seq_len(rounds)) {
  elapsed <- system.time(fits <- fit_all())[["elapsed"]]
  best <- min(best, elapsed)
}
converged <- sum(vapply(fits, function(f) isTRUE(f$converged), logical(1)))
iterations <- sum(vapply(fits, function(f) f$iter, numeric(1)))
cat(sprintf("glm_fit_seconds %.6f rows %d kz %d K %d converged %d iterations %d\n",
            best, n, kz, K, converged, iterations))

if (nzchar(coefficient_file)) {
  ours <- as.matrix(read.table(coefficient_file))
  if (nrow(ours) != K || ncol(ours) != kz) stop("COEFFICIENTS is not ", K, " x ", kz)
  largest <- 0
  for (m in seq_len(K)) {
    b <- fits[[m]]$coefficients
    b[is.na(b)] <- 0
    p_r <- plogis(drop(Z %*% b))
    p_ours <- plogis(drop(Z %*% ours[m, ]))
    largest <- max(largest, max(abs(p_r - p_ours)))
  }
  cat(sprintf("largest_probability_difference %.3g\n", largest))
}
