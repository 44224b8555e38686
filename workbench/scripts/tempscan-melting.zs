# A short melting programme on the temperature scan module: baseline (autozero), a buffer and
# a sample, and the user aborting the second sample part-way; at the end the cell parks.
module ZUNOTempScan
setup
call ClearMethod

# The programme: 25 and 30 °C, 10 s equilibration at each, park at 20 °C.
edit QVETempStart 25
edit QVETempEnd 30
edit QVETempStep 5
edit QVEEquilTime 10
edit QVEPark 20
# Wavelength and ordinate are the instrument's: set on its panel (shown with the details),
# the page's entries follow.
click QVPShowDetails
panel Wl 260
panel Ordinate A
expect entry QVEWL = 260
expect entry QVEOrdinate = "A"
new method m1 name "Melting 260"
call UpdateMethod m1
expect result = 0
expect param m1 TempEnd = 30
expect param m1 Wl = 260

new sample buffer name Buffer conc 0
new sample dna name "DNA 1" conc 80
new data d1 from m1 name Melt1 samples buffer dna

call InitMeasurement m1 d1
expect lock = "locked by client 1"

# The baseline is due before the first sample only.
call CorrectionRequired m1 d1
expect result = true
call MeasureCorrection m1 d1
expect result = 0
call CorrectionRequired m1 d1
expect result = false

call MeasureSample m1 3 1 buffer
expect result = 0
print curves

# The user aborts 60 s into the second sample, while it waits for 30 °C.
at 60 abort
call MeasureSample m1 3 2 dna
print curves

call ExitMeasurement m1
expect result = 0
expect lock = "unlocked"
print setting Wl
print points d1

# The stored data as the host shows it afterwards: both curves, the second one cut short.
call LoadAcqData d1
expect result = 0
print curves
