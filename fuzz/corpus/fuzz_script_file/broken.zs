edit QVEWLHigh "unterminated
select-row QVSScan 99999999999
call
	# only a comment
expect entry = =
