# The sign-in's loopback callback reader, the account services' answer
# readers, the skin rules (texture PNG header, active skin address, upload
# body) and the remembered-session record read back from the credential store.
if(NOLT_FUZZ)
  nolt_fuzz_target(redirect_request LIBS nolt_fuzz_account)
  nolt_fuzz_target(service_answer LIBS nolt_fuzz_account)
  nolt_fuzz_target(skin_answers LIBS nolt_fuzz_account)
  nolt_fuzz_target(stored_record LIBS nolt_fuzz_account)
endif()
