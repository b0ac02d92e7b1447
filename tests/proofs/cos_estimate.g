# Gappa proof: the error of estimate_cos (src/geodesy/correctly_rounded.cpp)
# is at most cos_error_bound, for every x from 0 to 8 and all 513 table points
# at once. run_proofs.py puts the bound read from the source in place of
# @BOUND@ and refuses to run when the code has changed since this script
# was written for it (the digest below).
#
# code digest: estimate_cos b11633dfda69ca64
# code digest: two_sum c0ee84140fd25973
# code digest: split 08eff7d95c84b1d1
# code digest: two_product 66d338ec1d5ae328
#
# The hypotheses, each with where it is established:
# - z = x - j/64 is exact: j/64 lies within a factor 2 of x when j > 0
#   (Sterbenz's lemma), and z = x when j = 0; |z| <= 1/128 since j is the
#   integer nearest 64 x.
# - two_sum is exact (Knuth's TwoSum, any two doubles without overflow) and
#   so is two_product (Dekker's product with Veltkamp's split) unless a
#   partial product falls below the normal range, which only z of the
#   subnormal range can cause: then it is off by a few units of 2^-1074 at
#   most, the slack p1 and p2 below. Halving z is exact but below the normal
#   range, where it is off by at most 2^-1075 (p0).
# - The table: chi + clo is within 2^-108 of cos(j/64) and shi + slo of
#   sin(j/64) (checked against MPFR by
#   CorrectlyRoundedTables.AreWithinTheirErrorBoundOfMpfr); |chi|, |shi| <= 1
#   and |clo|, |slo| <= 2^-54, limits that run_proofs.py puts in the goal
#   and checks every entry of cos_sin_table against.
# - The series: for |z| <= 1/128 the Taylor series of cos z and sin z
#   alternate with terms falling in size, so each sum stops within its first
#   omitted term: |ec| <= z^10/10! < 2^-91, |es| <= z^11/11! < 2^-102.

@rnd = float<ieee_64, ne>;

# The inputs: z and the table entries are doubles.
z = rnd(z_in);
chi = rnd(chi_in);
clo = rnd(clo_in);
shi = rnd(shi_in);
slo = rnd(slo_in);

# const double half_z = 0.5 * z;
half_z = 0.5 * z + p0;
# const double w = z * z;
w rnd= z * z;
# const double cos_rest = w * w * (1.0 / 24 + w * (-1.0 / 720 + w * (1.0 / 40320)));
cos_rest rnd= w * w * (1 / 24 + w * (-1 / 720 + w * (1 / 40320)));
# const double sin_rest = z * w * (-1.0 / 6 + w * (1.0 / 120 + w * (-1.0 / 5040 + w * (1.0 / 362880))));
sin_rest rnd= z * w * (-1 / 6 + w * (1 / 120 + w * (-1 / 5040 + w * (1 / 362880))));
# const Sum c_half_z = two_product(c.hi, half_z);
c_half_z_hi = rnd(chi * half_z);
c_half_z_lo = chi * half_z - c_half_z_hi + p1;
# const Sum v = two_sum(s.hi, c_half_z.hi);
v_hi = rnd(shi + c_half_z_hi);
v_lo = shi + c_half_z_hi - v_hi;
# const double v_lo = v.lo + ((c_half_z.lo + s.lo) + c.lo * half_z);
v_tail rnd= (c_half_z_lo + slo) + clo * half_z;
v_lo2 = rnd(v_lo + v_tail);
# const Sum z_v = two_product(z, v.hi);
z_v_hi = rnd(z * v_hi);
z_v_lo = z * v_hi - z_v_hi + p2;
# const double rests = c.hi * cos_rest - s.hi * sin_rest;
rests rnd= chi * cos_rest - shi * sin_rest;
# const double tail = (c.lo - z_v.lo) - z * v_lo;
tail rnd= (clo - z_v_lo) - z * v_lo2;
# const Sum head = two_sum(c.hi, -z_v.hi);
head_hi = rnd(chi - z_v_hi);
head_lo = chi - z_v_hi - head_hi;
# const Sum sum = two_sum(head.hi, head.lo + (rests + tail));
rests_tail = rnd(rests + tail);
t = rnd(head_lo + rests_tail);
sum_hi = rnd(head_hi + t);
sum_lo = head_hi + t - sum_hi;
# return {sum.hi, sum.lo, cos_error_bound};
estimate = sum_hi + sum_lo;

# The true value: cos x = cos(j/64) cos z - sin(j/64) sin z, the series of
# cos z and sin z as far as the code takes them plus what they leave out.
C = chi + clo + dc;
S = shi + slo + ds;
Mw = z * z;
Mcos_rest = Mw * Mw * (1 / 24 + Mw * (-1 / 720 + Mw * (1 / 40320)));
Msin_rest = z * Mw * (-1 / 6 + Mw * (1 / 120 + Mw * (-1 / 5040 + Mw * (1 / 362880))));
cos_z = 1 - Mw / 2 + Mcos_rest + ec;
sin_z = z + Msin_rest + es;
cos_x = C * cos_z - S * sin_z;

{ |z_in| <= 1b-7 /\ |chi_in| <= @TABLE_HI_MAX@ /\ |shi_in| <= @TABLE_HI_MAX@
  /\ |clo_in| <= @TABLE_LO_MAX@ /\ |slo_in| <= @TABLE_LO_MAX@
  /\ |dc| <= 1b-108 /\ |ds| <= 1b-108 /\ |ec| <= 1b-91 /\ |es| <= 1b-102
  /\ |p0| <= 1b-1075 /\ |p1| <= 1b-1070 /\ |p2| <= 1b-1070
  -> |estimate - cos_x| <= @BOUND@ }

# The low halves of the exact sums and products are their rounding errors.
head_lo -> -(head_hi - (chi - z_v_hi));
v_lo -> -(v_hi - (shi + c_half_z_hi));
c_half_z_lo -> -(c_half_z_hi - chi * half_z) + p1;
z_v_lo -> -(z_v_hi - z * v_hi) + p2;

# The error as the sum of the table errors, the rounding errors of the steps
# and the series' truncations (an identity, which Gappa checks).
estimate - cos_x -> - dc
  - z * (- ds + (chi + clo) * p0 - dc * z / 2 + p1
         + (v_lo2 - (v_lo + v_tail)) + (v_tail - ((c_half_z_lo + slo) + clo * half_z)))
  - p2
  + (rests - (chi * cos_rest - shi * sin_rest))
  + chi * (cos_rest - Mcos_rest) - shi * (sin_rest - Msin_rest)
  - (clo + dc) * Mcos_rest + (slo + ds) * Msin_rest - C * ec + S * es
  + (tail - ((clo - z_v_lo) - z * v_lo2))
  + (t - (head_lo + rests_tail)) + (rests_tail - (rests + tail));
