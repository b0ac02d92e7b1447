# Gappa proof: the relative error of estimate_atan
# (src/geodesy/correctly_rounded.cpp) is at most atan2_relative_error_bound,
# for the quotients q = a/b whose table point c = j/256 lies in one group of
# table points; the result as atan(a/b) and as pi/2 - atan(a/b) (swapped).
# run_proofs.py fills in the group (@...@ below): its points, the q that the
# code takes to them (from half a step below the first point, where
# nearest_integer begins to round up to it, to the last q below half a step
# above the last), their entries from the table in
# src/geodesy/correctly_rounded_tables.h, and the bound read from the source;
# and it refuses to run when the code has changed since this script was
# written for it (the digests below).
#
# code digest: estimate_atan e61117ef151709c7
# code digest: two_sum c0ee84140fd25973
# code digest: split 08eff7d95c84b1d1
# code digest: two_product 66d338ec1d5ae328
# code digest: nearest_integer c32b48433e1ca251
#
# The hypotheses, each with where it is established:
# - q = a/b rounded is a double, and rb = a/b - q = q eq with |eq| <= 2^-53
#   (q is normal: it is at least 2^-61).
# - The remainder a - q b of a quotient rounded to nearest is a double
#   (Bohlender, Walter, Kornerup and Matula, 1991), a - qb.hi is exact by
#   Sterbenz's lemma, and so t_lo = ((a - qb.hi) - qb.lo) / b is rb rounded.
# - q - c is exact: c = j/256 with j the integer nearest 256 q, so
#   |q - c| <= 1/512 and, when j > 0, c/2 <= q <= 2c (Sterbenz's lemma).
# - two_sum is exact (Knuth's TwoSum) and so is two_product (Dekker's
#   product with Veltkamp's split): no product here falls below 2^-969.
# - The table: a_hi + a_lo is within 2^-108 of atan(c) (checked against MPFR
#   by CorrectlyRoundedTables.AreWithinTheirErrorBoundOfMpfr; exact for
#   c = 0), and half_pi (read from the source) within 2^-107 of pi/2 (the
#   same test).
# - The series: atan(c + x) = atan c + atan U with U = x/(1 + c (c + x)), the
#   addition formula; |U| <= 1/512 + 2^-60, and the Taylor series of atan U
#   alternates with terms falling in size, so stopping after U^9/9 leaves
#   out less than |U|^11/11 = |U| ru with |ru| < 2^-93.
#
# Gappa checks each rewriting hint below as an identity; the divisions in
# them are by d_hi, d_hi + d_lo and Md, which the goal shows lie near 1.

@rnd = float<ieee_64, ne>;

# The inputs: q, the table point and its entry are doubles.
c = rnd(c_in);
q = rnd(q_in);
rb = q * eq;
a_hi = rnd(a_hi_in);
a_lo = rnd(a_lo_in);
hp_hi = @HALF_PI_HI@;
hp_lo = @HALF_PI_LO@;

# const double t_lo = ((a - qb.hi) - qb.lo) / b;  (the remainder exact)
t_lo = rnd(rb);
# const Sum numerator = two_sum(q - c, t_lo);  (q - c exact)
n0 = q - c;
n_hi = rnd(n0 + t_lo);
n_lo = n0 + t_lo - n_hi;
# const Sum qc = two_product(q, c);
qc_hi = rnd(q * c);
qc_lo = q * c - qc_hi;
# const Sum one_plus = two_sum(1.0, qc.hi);
op_hi = rnd(1 + qc_hi);
op_lo = 1 + qc_hi - op_hi;
# const Sum denominator = two_sum(one_plus.hi, one_plus.lo + (qc.lo + t_lo * c));
tc = rnd(t_lo * c);
qc_lo_tc = rnd(qc_lo + tc);
dt = rnd(op_lo + qc_lo_tc);
d_hi = rnd(op_hi + dt);
d_lo = op_hi + dt - d_hi;
# const double inverse = 1.0 / denominator.hi;
inverse = rnd(1 / d_hi);
# const double u = numerator.hi * inverse;
u = rnd(n_hi * inverse);
# const Sum back = two_product(u, denominator.hi);
back_hi = rnd(u * d_hi);
back_lo = u * d_hi - back_hi;
# const double u_lo =
#     (((numerator.hi - back.hi) - back.lo) + numerator.lo - u * denominator.lo) * inverse;
r1 = rnd(n_hi - back_hi);
r2 = rnd(r1 - back_lo);
r3 = rnd(r2 + n_lo);
udl = rnd(u * d_lo);
r4 = rnd(r3 - udl);
u_lo = rnd(r4 * inverse);
# const double w = u * u;
w = rnd(u * u);
# const double rest =
#     u * w * (-1.0 / 3 + w * (1.0 / 5 + w * (-1.0 / 7 + w * (1.0 / 9)))) - w * u_lo;
poly rnd= -1 / 3 + w * (1 / 5 + w * (-1 / 7 + w * (1 / 9)));
uw = rnd(u * w);
uwp = rnd(uw * poly);
wul = rnd(w * u_lo);
rest = rnd(uwp - wul);
# const Sum s = two_sum(atan_c.hi, u);
s_hi = rnd(a_hi + u);
s_lo = a_hi + u - s_hi;
# Sum sum = two_sum(s.hi, s.lo + ((atan_c.lo + u_lo) + rest));
al = rnd(a_lo + u_lo);
alr = rnd(al + rest);
st = rnd(s_lo + alr);
sum_hi = rnd(s_hi + st);
sum_lo = s_hi + st - sum_hi;
estimate = sum_hi + sum_lo;
# When swapped: const Sum d = two_sum(half_pi.hi, -sum.hi);
d2_hi = rnd(hp_hi - sum_hi);
d2_lo = hp_hi - sum_hi - d2_hi;
# sum = two_sum(d.hi, d.lo + (half_pi.lo - sum.lo));
hl = rnd(hp_lo - sum_lo);
st2 = rnd(d2_lo + hl);
estimate2 = d2_hi + st2;

# The true value atan(a/b) = atan c + atan U, U = (a/b - c)/(1 + (a/b) c),
# and pi/2 - atan(a/b); Mw and Mpoly are the code's series without rounding.
# U = Mn / Md is stated in the hypotheses rather than defined, so that Gappa
# checks the hints below without expanding the quotient.
Mn = n0 + rb;
Md = 1 + q * c + rb * c;
v = u + u_lo;
Mw = u * u;
Mpoly = -1 / 3 + Mw * (1 / 5 + Mw * (-1 / 7 + Mw * (1 / 9)));
WU = U * U;
UP = -1 / 3 + WU * (1 / 5 + WU * (-1 / 7 + WU * (1 / 9)));
atanU = U + U * WU * UP + U * ru;
T = a_hi + a_lo + da + atanU;
T2 = hp_hi + hp_lo + dp - T;
U_2 = U * U;
U_3 = U_2 * U;
U_4 = U_3 * U;
U_5 = U_4 * U;
U_6 = U_5 * U;
U_7 = U_6 * U;
U_8 = U_7 * U;
SU2 = U + v;
SU3 = U_2 + v * SU2;
SU4 = U_3 + v * SU3;
SU5 = U_4 + v * SU4;
SU6 = U_5 + v * SU5;
SU7 = U_6 + v * SU6;
SU8 = U_7 + v * SU7;
SU9 = U_8 + v * SU8;
u_2 = u * u;
u_3 = u_2 * u;
u_4 = u_3 * u;
u_5 = u_4 * u;
u_6 = u_5 * u;
u_7 = u_6 * u;
u_8 = u_7 * u;
SV2 = u + v;
SV3 = u_2 + v * SV2;
SV4 = u_3 + v * SV3;
SV5 = u_4 + v * SV4;
SV6 = u_5 + v * SV5;
SV7 = u_6 + v * SV6;
SV8 = u_7 + v * SV7;
SV9 = u_8 + v * SV8;
# (f(v) - f(U))/(v - U) and the like for f(x) = x^3 (-1/3 + x^2/5 - x^4/7 + x^6/9).
QU = - SU3 / 3 + SU5 / 5 - SU7 / 7 + SU9 / 9;
Rx = n_hi + n_lo - u * (d_hi + d_lo);
QV = SV5 / 5 - SV7 / 7 + SV9 / 9;

{ c_in in [@C_LOW@, @C_HIGH@] /\ q_in in [@Q_LOW@, @Q_HIGH@] /\ |q - c| <= 1b-9
  /\ |eq| <= 1b-53 /\ a_hi_in in [@A_HI_LOW@, @A_HI_HIGH@] /\ |a_lo_in| <= @A_LO_MAX@
  /\ |da| <= @TABLE_ERROR@ /\ |ru| <= 1b-93 /\ U - Mn / Md in [0, 0] /\ |dp| <= 1b-107
  -> |(estimate - T) / T| <= @BOUND@ /\ |(estimate2 - T2) / T2| <= @BOUND@
     /\ d_hi in [0.5, 4] /\ d_hi + d_lo in [0.5, 4] /\ Md in [0.5, 4] }

# The low halves of the exact sums and products are their rounding errors.
n_lo -> -(n_hi - (n0 + t_lo));
op_lo -> -(op_hi - (1 + qc_hi));
qc_lo -> -(qc_hi - q * c);
d_lo -> -(d_hi - (op_hi + dt));
back_lo -> -(back_hi - u * d_hi);
s_lo -> -(s_hi - (a_hi + u));
sum_lo -> -(sum_hi - (s_hi + st));
d2_lo -> -(d2_hi - (hp_hi - sum_hi));

# The division: Rx = n - u d, the remainder that u_lo divides again.
Rx -> n_lo - n_hi * (d_hi * (inverse - 1 / d_hi) + inverse * d_lo) - (u - n_hi * inverse) * (d_hi + d_lo);
n_hi - back_hi -> Rx - n_lo + u * d_lo + back_lo;
r1 - back_lo -> (r1 - (n_hi - back_hi)) + (n_hi - back_hi) - back_lo;
inverse - 1 / (d_hi + d_lo) -> (inverse - 1 / d_hi) + d_lo / (d_hi * (d_hi + d_lo));
v - Mn / Md -> (u_lo - r4 * inverse)
  + ((r4 - (r3 - udl)) + (r3 - (r2 + n_lo)) + (r2 - (r1 - back_lo)) + (r1 - (n_hi - back_hi)) - (udl - u * d_lo)) * inverse
  + Rx * (inverse - 1 / (d_hi + d_lo))
  + (t_lo - rb) / (d_hi + d_lo)
  - Mn / Md * ((dt - (op_lo + qc_lo_tc)) + (qc_lo_tc - (qc_lo + tc)) + (tc - t_lo * c) + (t_lo - rb) * c) / (d_hi + d_lo);

# The error as the sum of the rounding errors, the table's and the series'.
estimate2 - T2 -> -(estimate - T) - dp + (hl - (hp_lo - sum_lo)) + (st2 - (d2_lo + hl));
estimate - T -> (st - (s_lo + alr)) + (alr - (al + rest)) + (al - (a_lo + u_lo)) - da
  + (v - U) + (rest - (uwp - wul)) + (uwp - uw * poly) + (uw - u * w) * poly + u * w * (poly - Mpoly)
  + u * (w - Mw) * Mpoly - (wul - w * u_lo) - (w - Mw) * u_lo
  - u_lo * (- u_lo * (v + 2 * u) / 3 + QV)
  + (v - U) * QU - U * ru;
# Where the group needs it, q split into pieces.
@CUTS@

